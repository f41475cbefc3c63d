// Dates of the CoreFoundation stand-in: absolute time in seconds since
// 2001-01-01 00:00:00 UTC, read from the wall clock.
#pragma once

#include "CoreFoundation/CFBase.h"

// Seconds from 1970-01-01 to 2001-01-01.
#define kCFAbsoluteTimeIntervalSince1970 978307200.0

// The wall clock now, in seconds since 2001-01-01 UTC.
CFAbsoluteTime CFAbsoluteTimeGetCurrent();
