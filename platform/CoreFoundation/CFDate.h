// Dates of the CoreFoundation stand-in: absolute time in seconds since
// 2001-01-01 00:00:00 UTC, read from the wall clock.
#pragma once

#include "CoreFoundation/CFBase.h"

// Seconds from 1970-01-01 to 2001-01-01.
#define kCFAbsoluteTimeIntervalSince1970 978307200.0

// The wall clock now, in seconds since 2001-01-01 UTC.
CFAbsoluteTime CFAbsoluteTimeGetCurrent();

// Not part of CoreFoundation; for tests of this stand-in only. Replaces the
// clock of the stand-in (absolute time and the clock its run loops wait on)
// with fn, which returns absolute time in seconds and must never go back;
// null restores the real clocks. Returns the previous replacement. Run
// loops still wait in real time: a test moves its clock on and then runs
// the loop with a time-out of 0 to fire what is due.
typedef CFAbsoluteTime (*CFStandInClockFn)(void);
CFStandInClockFn CFStandInSetClockOverride(CFStandInClockFn fn);
