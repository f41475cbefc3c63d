// Date formatters of the CoreFoundation stand-in: fixed patterns of our own
// for English, German, Spanish, French and Portuguese in the short, medium
// and long styles (listed in CFDateFormatter.cpp and the README), and
// formatting of absolute times with a pattern in a time zone.
#pragma once

#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFLocale.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFTimeZone.h"

typedef struct __CFDateFormatter* CFDateFormatterRef;

typedef CFIndex CFDateFormatterStyle;
enum {
  kCFDateFormatterNoStyle = 0,
  kCFDateFormatterShortStyle = 1,
  kCFDateFormatterMediumStyle = 2,
  kCFDateFormatterLongStyle = 3,
  kCFDateFormatterFullStyle = 4,  // the long patterns here
};

// The property key of the formatter's time zone (a CFTimeZoneRef).
extern const CFStringRef kCFDateFormatterTimeZone;

// A formatter whose pattern is the locale language's pattern for the two
// styles (both kCFDateFormatterNoStyle: the empty pattern). Languages other
// than the five, and a null locale, take the English patterns. Null for a
// style outside 0-4. The zone is the local zone.
CFDateFormatterRef CFDateFormatterCreate(CFAllocatorRef allocator, CFLocaleRef locale,
                                         CFDateFormatterStyle dateStyle, CFDateFormatterStyle timeStyle);
// The pattern; owned by the formatter.
CFStringRef CFDateFormatterGetFormat(CFDateFormatterRef formatter);
// Replaces the pattern (a copy is kept). Pattern letters: y year, yy two
// digits; M, MM month number, MMM month abbreviation, MMMM month name; d,
// dd day; H, HH hour 0-23; h, hh hour 1-12; m, mm minute; s, ss second; a
// AM/PM; z zone name; text in '...' stands for itself ('' is a quote).
void CFDateFormatterSetFormat(CFDateFormatterRef formatter, CFStringRef formatString);
// Sets kCFDateFormatterTimeZone; other keys are ignored.
void CFDateFormatterSetProperty(CFDateFormatterRef formatter, CFStringRef key, CFTypeRef value);
// The text of absolute time at in the formatter's zone and pattern.
CFStringRef CFDateFormatterCreateStringWithAbsoluteTime(CFAllocatorRef allocator, CFDateFormatterRef formatter,
                                                        CFAbsoluteTime at);
