/*
 * Builds a Gregorian calendar object that holds one time zone, and turns date fields into absolute
 * times in that zone. Fields come in as a letter string plus one int argument per letter.
 * Composing gets its answer from the shared civil-date arithmetic and the zone offset helper.
 * Adding components ignores the calendar entirely and adds fixed numbers of seconds, so it takes
 * no account of daylight-saving changes.
 */
#include "CoreFoundation/CFCalendar.h"

#include <cmath>
#include <cstdarg>

#include "CoreFoundation/CFDateTimeInternal.h"
#include "CoreFoundation/CFInternal.h"

const CFCalendarIdentifier kCFGregorianCalendar = CFSTR("gregorian");

struct __CFCalendar : cfstandin::Object {
  // Holds one reference, taken from CFTimeZoneCopyDefault or CFCalendarSetTimeZone and released by
  // the destructor.
  CFTimeZoneRef zone;  // retained

  explicit __CFCalendar(CFTimeZoneRef z) : Object(&cfstandin::deleteObject<__CFCalendar>), zone(z) {}
  ~__CFCalendar() { CFRelease(zone); }
};

CFCalendarRef CFCalendarCreateWithIdentifier(CFAllocatorRef, CFCalendarIdentifier identifier) {
  // Matches by text, so any string whose text equals the identifier's is accepted.
  if (!identifier || cfstandin::textOf(identifier) != cfstandin::textOf(kCFGregorianCalendar)) return nullptr;
  return new __CFCalendar(CFTimeZoneCopyDefault());
}

void CFCalendarSetTimeZone(CFCalendarRef calendar, CFTimeZoneRef tz) {
  // Retain comes before release, so setting the zone the calendar already holds cannot free it in
  // between.
  CFRetain(tz);
  CFRelease(calendar->zone);
  calendar->zone = tz;
}

CFTimeZoneRef CFCalendarCopyTimeZone(CFCalendarRef calendar) {
  return static_cast<CFTimeZoneRef>(CFRetain(calendar->zone));
}

Boolean CFCalendarComposeAbsoluteTime(CFCalendarRef calendar, CFAbsoluteTime* at, const char* componentDesc, ...) {
  int64_t year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  va_list args;
  va_start(args, componentDesc);
  bool ok = true;
  for (const char* c = componentDesc; *c && ok; ++c) {
    // One int is consumed per letter, including an unknown one, before the loop stops.
    int v = va_arg(args, int);
    switch (*c) {
      case 'y': year = v; break;
      case 'M': month = v; break;
      case 'd': day = v; break;
      case 'H': hour = v; break;
      case 'm': minute = v; break;
      case 's': second = v; break;
      default: ok = false;
    }
  }
  va_end(args);
  // On failure *at is left unwritten.
  if (!ok) return false;
  // Months out of range carry into the year; days and times are plain counts.
  int64_t m0 = month - 1;
  // This is floor division of the zero-based month. For month 13, m0 is 12, the year goes up by 1
  // and m0 becomes 0 (January). For month 0, m0 is -1, (-1-11)/12 is -1, the year goes down by 1
  // and m0 becomes 11 (December).
  year += (m0 >= 0 ? m0 : m0 - 11) / 12;
  m0 -= ((m0 >= 0 ? m0 : m0 - 11) / 12) * 12;
  int64_t days = cfstandin::daysFromCivil(year, m0 + 1, 1) + day - 1;
  // Seconds since 1970 of the fields read as GMT, shifted to the 2001 epoch.
  double wall = double(days * 86400 + hour * 3600 + minute * 60 + second) - kCFAbsoluteTimeIntervalSince1970;
  // The zone's offset at the wall time, found by trying the offset in force
  // at the wall time read as GMT, then at the corrected time.
  long offset = cfstandin::zoneOffsetAt(calendar->zone, wall);
  offset = cfstandin::zoneOffsetAt(calendar->zone, wall - offset);
  *at = wall - offset;
  return true;
}

Boolean CFCalendarAddComponents(CFCalendarRef, CFAbsoluteTime* at, CFOptionFlags, const char* componentDesc, ...) {
  double seconds = 0;
  va_list args;
  va_start(args, componentDesc);
  bool ok = true;
  for (const char* c = componentDesc; *c && ok; ++c) {
    int v = va_arg(args, int);
    switch (*c) {
      case 'd': seconds += 86400.0 * v; break;
      case 'H': seconds += 3600.0 * v; break;
      case 'm': seconds += 60.0 * v; break;
      case 's': seconds += v; break;
      default: ok = false;
    }
  }
  va_end(args);
  if (!ok) return false;
  *at += seconds;
  return true;
}
