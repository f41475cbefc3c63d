// Calendars of the CoreFoundation stand-in: the Gregorian calendar only,
// composing absolute times from date fields in the calendar's zone and
// adding fixed-length components.
#pragma once

#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFTimeZone.h"

typedef struct __CFCalendar* CFCalendarRef;
typedef CFStringRef CFCalendarIdentifier;

extern const CFCalendarIdentifier kCFGregorianCalendar;

// A calendar in the local zone; null for any identifier but
// kCFGregorianCalendar.
CFCalendarRef CFCalendarCreateWithIdentifier(CFAllocatorRef allocator, CFCalendarIdentifier identifier);
// The zone the calendar's fields are read in (retained).
void CFCalendarSetTimeZone(CFCalendarRef calendar, CFTimeZoneRef tz);
CFTimeZoneRef CFCalendarCopyTimeZone(CFCalendarRef calendar);
// Reads one int argument per letter of componentDesc: y year, M month
// (1-12), d day, H hour, m minute, s second (missing ones: January 1,
// 00:00:00 of year 1). Fields out of range carry over (month 13 is January
// of the next year). False for an unknown letter.
Boolean CFCalendarComposeAbsoluteTime(CFCalendarRef calendar, CFAbsoluteTime* at, const char* componentDesc,
                                      ...);
// Adds one int argument per letter of componentDesc: d days, H hours,
// m minutes, s seconds (fixed lengths; options unused). False for another
// letter.
Boolean CFCalendarAddComponents(CFCalendarRef calendar, CFAbsoluteTime* at, CFOptionFlags options,
                                const char* componentDesc, ...);
