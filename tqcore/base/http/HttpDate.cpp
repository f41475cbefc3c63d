/*
 * Reads an HTTP date in the RFC 1123, RFC 850 or asctime form into ticks. The form is picked from
 * punctuation, the text is split into numeric fields, and the fields are converted with
 * plat::timeFromCivil. The ticks are then written back in the same form, and the result must equal
 * the input exactly. That round trip alone enforces the weekday, zero padding, the "GMT" zone and
 * the field ranges. parseHttpDate is the throwing wrapper around tryParseHttpDate.
 */
#include "tqcore/base/http/HttpDate.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "tqcore/base/plat/Exception.h"
#include "tqcore/base/plat/Time.h"

namespace http {

namespace {

const char* const Months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const Days[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const LongDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

enum Form { Rfc1123, Rfc850, Asctime };

struct Fields {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The text up to the next delimiter (or the end), moving past it.
std::string cut(const char*& p, char delimiter) {
  // Without the delimiter, the piece is the rest of the text and p stays on the terminating nul,
  // so every later cut gives "".
  const char* e = strchr(p, delimiter);
  if (!e)
    e = p + strlen(p);
  std::string piece(p, size_t(e - p));
  p = *e ? e + 1 : e;
  return piece;
}

// A decimal number that is the whole piece.
bool number(const std::string& piece, int& value) {
  // At most nine digits keeps value at or below 999999999, which fits in an int.
  if (piece.empty() || piece.size() > 9)
    return false;
  value = 0;
  for (char c : piece) {
    if (c < '0' || c > '9')
      return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

bool month(const std::string& piece, int& value) {
  for (int i = 0; i < 12; i++)
    if (piece == Months[i]) {
      value = i + 1;
      return true;
    }
  return false;
}

bool split(const char* text, Form form, Fields& f) {
  const char* p = text;
  // A wrong weekday still passes here, because the round trip in tryParseHttpDate catches it.
  cut(p, ' ');  // the weekday, checked by the round trip
  if (form == Asctime) {
    if (!month(cut(p, ' '), f.month))
      return false;
    // The asctime day is padded with a blank: after "Nov" is cut from "Nov  6", p sits on " 6".
    while (*p == ' ')
      p++;
    if (!number(cut(p, ' '), f.day))
      return false;
  } else {
    // RFC 850 joins its date with dashes, as in "06-Nov-94"; RFC 1123 uses blanks.
    char sep = form == Rfc850 ? '-' : ' ';
    if (!number(cut(p, sep), f.day) || !month(cut(p, sep), f.month) ||
        !number(cut(p, ' '), f.year))
      return false;
  }
  if (!number(cut(p, ':'), f.hour) || !number(cut(p, ':'), f.minute))
    return false;
  if (form == Asctime)
    return number(cut(p, ' '), f.second) && number(p, f.year);
  return number(cut(p, ' '), f.second);
}

std::string format(Form form, const struct tm& tm) {
  char buf[96];
  const char* mon = Months[tm.tm_mon];
  switch (form) {
    case Rfc1123:
      snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", Days[tm.tm_wday],
               tm.tm_mday, mon, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
      break;
    case Rfc850:
      snprintf(buf, sizeof buf, "%s, %02d-%s-%02d %02d:%02d:%02d GMT", LongDays[tm.tm_wday],
               tm.tm_mday, mon, (tm.tm_year + 1900) % 100, tm.tm_hour, tm.tm_min, tm.tm_sec);
      break;
    case Asctime:
      // %2d pads the day with a blank, matching the split above.
      snprintf(buf, sizeof buf, "%s %s %2d %02d:%02d:%02d %04d", Days[tm.tm_wday], mon,
               tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
      break;
  }
  return buf;
}

}  // namespace

bool tryParseHttpDate(const char* text, int64_t& ticks) {
  if (!text)
    return false;
  Form form = Asctime;
  // "Sunday, 06-Nov-94 ..." has both a comma and a dash, so it is RFC 850; a comma alone means RFC
  // 1123, and no comma means asctime.
  if (strchr(text, ','))
    form = strchr(text, '-') ? Rfc850 : Rfc1123;
  Fields f;
  if (!split(text, form, f))
    return false;
  // A four-digit year below 100 also lands here: "0094" becomes 1994, formats as "1994" and fails
  // the round trip.
  if (f.year < 100)
    f.year += 1900;
  // Years past 9999 cannot be written back in four digits.
  if (f.year > 9999)
    return false;
  int64_t t = 0;
  if (!plat::timeFromCivil(t, f.year, f.month, f.day, f.hour, f.minute, f.second))
    return false;
  struct tm tm;
  plat::timeToTmUtc(tm, t);
  // "Mon, 06 Nov 1994 ..." formats back as "Sun, ..." and is refused.
  if (format(form, tm) != text)
    return false;
  // ticks is written only on success, so callers keep their value on failure.
  ticks = t;
  return true;
}

int64_t parseHttpDate(const char* text) {
  int64_t ticks = 0;
  if (!tryParseHttpDate(text, ticks))
    throw plat::ExceptionFmt("invalid HTTP date (%s)", text ? text : "");
  return ticks;
}

}  // namespace http
