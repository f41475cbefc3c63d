// Time zones of the CoreFoundation stand-in: fixed offsets from GMT, GMT
// itself, and the process's local zone (the C library's TZ), which is the
// only named zone with daylight-saving rules here.
#pragma once

#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFString.h"

typedef const struct __CFTimeZone* CFTimeZoneRef;

// The process's local zone (as localtime_r sees it).
CFTimeZoneRef CFTimeZoneCopyDefault(void);
// A zone at a fixed offset of ti seconds east of GMT, named "GMT",
// "GMT+0100" or "GMT-0530" after it.
CFTimeZoneRef CFTimeZoneCreateWithTimeIntervalFromGMT(CFAllocatorRef allocator, CFTimeInterval ti);
// "GMT" and "UTC" (offset 0); "GMT+hhmm" / "GMT-hh:mm" style offsets; the
// local zone's standard or daylight abbreviation (tzname) or the TZ value
// itself give the local zone. Null for any other name: no zone database is
// read here. tryAbbrev is accepted and has no further effect.
CFTimeZoneRef CFTimeZoneCreateWithName(CFAllocatorRef allocator, CFStringRef name, Boolean tryAbbrev);
// The zone's name; owned by the zone.
CFStringRef CFTimeZoneGetName(CFTimeZoneRef tz);
// Seconds east of GMT in force at the absolute time at.
CFTimeInterval CFTimeZoneGetSecondsFromGMT(CFTimeZoneRef tz, CFAbsoluteTime at);
