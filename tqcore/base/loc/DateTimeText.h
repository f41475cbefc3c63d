// Dates and times in the user's language: a broken-down time in the
// platform formatter's short, medium or long style for the first locale of
// the current locale list, and the relative day text ("yesterday",
// "tomorrow", else the time of day or the date). The formatter, its locale,
// its patterns and the display zone are cached for the whole process
// (loc::DateFormatterCache).
//   loc::formatDateTime(loc::StyleShort, loc::StyleNone, tm).str() gives "3/5/26" in English
#pragma once

#include <ctime>

#include "tqcore/base/plat/String.h"

namespace loc {

// Styles of the date part and of the time part.
enum DateTimeStyle { StyleShort = 0, StyleMedium = 1, StyleLong = 2, StyleNone = 3 };

// The date and time of time (read as a wall-clock time at its own UTC offset
// and shown in its zone) in the given styles; "<date error>" when the
// formatter gives no text (styles outside 0-3, and both parts StyleNone,
// among others).
plat::String formatDateTime(int dateStyle, int timeStyle, const struct tm& time);

// The formatter itself: on success replaces out's text and returns true;
// otherwise returns false and leaves out unchanged.
bool cfFormatDateTime(plat::String& out, int dateStyle, int timeStyle, const struct tm& time);

// The time of day in the short style when time lies on today's local date,
// the text of "loc_time_yesterday" / "loc_time_tomorrow" for the day before
// / after, else the date in the short style; "<date error>" when the
// formatter fails. An invalid date throws plat::Exception "invalid date
// (...)".
plat::String relativeDayText(const struct tm& time);

}  // namespace loc
