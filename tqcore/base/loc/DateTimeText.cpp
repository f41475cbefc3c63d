// The process-wide date-formatter cache and the date and time texts.
#include "tqcore/base/loc/DateTimeText.h"

#include <CoreFoundation/CFCalendar.h>
#include <CoreFoundation/CFDateFormatter.h>
#include <CoreFoundation/CFLocale.h>
#include <CoreFoundation/CFString.h>
#include <CoreFoundation/CFTimeZone.h>

#include <string>
#include <vector>

#include "tqcore/base/loc/CFStringText.h"
#include "tqcore/base/loc/LocaleNames.h"
#include "tqcore/base/loc/LocaleSetter.h"
#include "tqcore/base/loc/Localize.h"
#include "tqcore/base/loc/Translations.h"
#include "tqcore/base/plat/Mutex.h"
#include "tqcore/base/plat/StrUtil.h"
#include "tqcore/base/plat/Time.h"

namespace loc {

namespace {

// Runs during static initialisation; relativeDayText mentions the variable without using its
// value.
intptr_t registered = registerTranslations(0);

// Returned by formatDateTime and relativeDayText in place of any formatter failure.
const char kDateError[] = "<date error>";

// Our styles 0-3 (short, medium, long, none) as formatter styles.
CFDateFormatterStyle formatterStyle(int style) {
  // The index is not range-checked here. format rejects styles outside 0-3 before patternFor calls
  // this.
  static const CFDateFormatterStyle kStyles[] = {kCFDateFormatterShortStyle, kCFDateFormatterMediumStyle,
                                                 kCFDateFormatterLongStyle, kCFDateFormatterNoStyle};
  return kStyles[style];
}

// Replaces *slot by obj, releasing the old object.
template <typename T>
void replaceRef(T& slot, T obj) {
  // Passing a null obj just releases and clears the slot, which the destructor relies on.
  if (slot) CFRelease(slot);
  slot = obj;
}

}  // namespace

// The formatter state every thread shares, under its own recursive mutex;
// released at exit.
class DateFormatterCache {
public:
  // A function-local static: created on first use, with thread-safe initialisation, and destroyed
  // at exit, which releases the CF objects.
  static DateFormatterCache& instance() {
    static DateFormatterCache cache;
    return cache;
  }

  bool format(plat::String& out, int dateStyle, int timeStyle, const struct tm& time);

private:
  DateFormatterCache() {}
  ~DateFormatterCache() {
    replaceRef(formatter_, CFDateFormatterRef());
    replaceRef(zone_, CFTimeZoneRef());
    replaceRef(locale_, CFLocaleRef());
  }

  void selectLocale();
  const char* patternFor(int dateStyle, int timeStyle);
  void selectZone(const struct tm& time, CFAbsoluteTime at);

  // Held for the whole of format, so the members below are only read and written under it.
  plat::Mutex mutex_;
  plat::String localeName_;
  plat::String zoneName_;
  // Indexed dateStyle*4+timeStyle. Both parts StyleNone would be 15, but format rejects that pair,
  // so the highest index used is 3*4+2 = 14.
  plat::String patterns_[15];
  // Created without styles; its pattern is set from patterns_ on every call.
  CFDateFormatterRef formatter_ = nullptr;
  CFTimeZoneRef zone_ = nullptr;
  CFLocaleRef locale_ = nullptr;
};

// Takes the first name of the current locale list, or en_US when the list is empty. An unchanged
// name returns early and keeps the cache. A new name clears every pattern and drops the formatter,
// so both are rebuilt for it.
void DateFormatterCache::selectLocale() {
  std::vector<std::string> names;
  plat::String list = currentLocaleText();
  parseLocaleList(list.get(), names);
  std::string name = names.empty() ? "en_US" : names[0];
  if (!localeName_.isNull() && name == localeName_.str()) return;
  localeName_.assign(name.c_str());
  for (plat::String& p : patterns_) p.reset();
  CFStringRef id = CFStringCreateWithCString(kCFAllocatorDefault, name.c_str(), kCFStringEncodingUTF8);
  // If the CFString cannot be made, locale_ becomes null, and patternFor and format then return
  // false.
  replaceRef(locale_, id ? CFLocaleCreate(kCFAllocatorDefault, id) : CFLocaleRef());
  if (id) CFRelease(id);
  replaceRef(formatter_, CFDateFormatterRef());
}

// A throw-away formatter with the two styles is made once per style pair just to read its pattern,
// which is kept as UTF-8.
const char* DateFormatterCache::patternFor(int dateStyle, int timeStyle) {
  plat::String& pattern = patterns_[dateStyle * 4 + timeStyle];
  if (pattern.isNull()) {
    if (!locale_) return nullptr;
    CFDateFormatterRef f = CFDateFormatterCreate(kCFAllocatorDefault, locale_, formatterStyle(dateStyle),
                                                 formatterStyle(timeStyle));
    if (!f) return nullptr;
    pattern = utf8Of(CFDateFormatterGetFormat(f));
    CFRelease(f);
  }
  return pattern.get();
}

// The zone is looked up by name only when the name changes. It is kept only if its offset at this
// instant equals tm_gmtoff; otherwise a fixed-offset zone is used. The test's "IST" at 19800
// seconds, for example, is shown as GMT+0530.
void DateFormatterCache::selectZone(const struct tm& time, CFAbsoluteTime at) {
  const char* name = time.tm_zone ? time.tm_zone : "";
  if (zoneName_.isNull() || strcmp(name, zoneName_.str()) != 0) {
    zoneName_.assign(name);
    CFStringRef cfName = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8);
    replaceRef(zone_, cfName && *name ? CFTimeZoneCreateWithName(kCFAllocatorDefault, cfName, true) : CFTimeZoneRef());
    if (cfName) CFRelease(cfName);
  }
  if (!zone_ || long(CFTimeZoneGetSecondsFromGMT(zone_, at)) != time.tm_gmtoff)
    replaceRef(zone_, CFTimeZoneCreateWithTimeIntervalFromGMT(kCFAllocatorDefault, double(time.tm_gmtoff)));
  CFDateFormatterSetProperty(formatter_, kCFDateFormatterTimeZone, zone_);
}

bool DateFormatterCache::format(plat::String& out, int dateStyle, int timeStyle, const struct tm& time) {
  plat::MutexLock lock(mutex_);
  selectLocale();
  // selectLocale runs before the range check, so even a rejected call updates the cached locale.
  if (dateStyle < 0 || dateStyle > 3 || timeStyle < 0 || timeStyle > 3) return false;
  if (dateStyle == StyleNone && timeStyle == StyleNone) return false;
  const char* pattern = patternFor(dateStyle, timeStyle);
  if (!pattern) return false;
  if (!formatter_) {
    if (!locale_) return false;
    formatter_ = CFDateFormatterCreate(kCFAllocatorDefault, locale_, kCFDateFormatterNoStyle, kCFDateFormatterNoStyle);
    if (!formatter_) return false;
  }
  CFStringRef cfPattern = CFStringCreateWithCString(kCFAllocatorDefault, pattern, kCFStringEncodingUTF8);
  if (!cfPattern) return false;
  // This overwrites the pattern of the previous call, which is why the mutex covers the whole
  // method.
  CFDateFormatterSetFormat(formatter_, cfPattern);
  CFRelease(cfPattern);

  // The broken-down time is a wall-clock time at its own UTC offset.
  CFCalendarRef calendar = CFCalendarCreateWithIdentifier(kCFAllocatorDefault, kCFGregorianCalendar);
  CFTimeZoneRef gmt = CFTimeZoneCreateWithTimeIntervalFromGMT(kCFAllocatorDefault, 0);
  CFAbsoluteTime at = 0;
  bool composed = calendar && gmt;
  if (composed) {
    CFCalendarSetTimeZone(calendar, gmt);
    // The fields are composed in GMT, then tm_gmtoff is subtracted: 14:07:09 at offset 3600
    // becomes 13:07:09 UTC.
    composed = CFCalendarComposeAbsoluteTime(calendar, &at, "yMdHms", time.tm_year + 1900, time.tm_mon + 1,
                                             time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec) &&
               CFCalendarAddComponents(calendar, &at, 0, "s", int(-time.tm_gmtoff));
  }
  if (calendar) CFRelease(calendar);
  if (gmt) CFRelease(gmt);
  if (!composed) return false;

  // Called only after the instant is known, because the zone check compares offsets at that
  // instant.
  selectZone(time, at);
  CFStringRef text = CFDateFormatterCreateStringWithAbsoluteTime(kCFAllocatorDefault, formatter_, at);
  if (!text) return false;
  plat::String utf8 = utf8Of(text);
  CFRelease(text);
  if (utf8.isNull()) return false;
  // out is assigned only here, so every false return leaves it untouched.
  out = std::move(utf8);
  return true;
}

bool cfFormatDateTime(plat::String& out, int dateStyle, int timeStyle, const struct tm& time) {
  return DateFormatterCache::instance().format(out, dateStyle, timeStyle, time);
}

plat::String formatDateTime(int dateStyle, int timeStyle, const struct tm& time) {
  plat::String text("");
  if (!cfFormatDateTime(text, dateStyle, timeStyle, time)) text.assign(kDateError);
  return text;
}

plat::String relativeDayText(const struct tm& time) {
  (void)registered;
  struct tm now;
  plat::timeToTmLocal(now, plat::timeNow());
  // Each date becomes a day number from its midnight. Comparing numbers rather than fields handles
  // month and year ends: 31 Dec and 1 Jan differ by one.
  int32_t today = int32_t(plat::makeTime(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, 0, 0, 0) / plat::TicksPerDay);
  int32_t day = int32_t(plat::makeTime(time.tm_year + 1900, time.tm_mon + 1, time.tm_mday, 0, 0, 0) / plat::TicksPerDay);
  if (day + 1 == today) return plat::String(LOC_TR("loc_time_yesterday"));
  if (day - 1 == today) return plat::String(LOC_TR("loc_time_tomorrow"));
  plat::String text("");
  // Today shows only the time of day; any other day shows only the date.
  bool ok = day == today ? cfFormatDateTime(text, StyleNone, StyleShort, time)
                         : cfFormatDateTime(text, StyleShort, StyleNone, time);
  if (!ok) text.assign(kDateError);
  return text;
}

}  // namespace loc
