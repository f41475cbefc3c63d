// Locales of the CoreFoundation stand-in: the user's preferred languages
// and current locale, taken from the environment (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG), canonical language identifiers and the components of
// a locale identifier (language and country codes).
#pragma once

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"

typedef const struct __CFLocale* CFLocaleRef;
typedef CFStringRef CFLocaleIdentifier;
typedef CFStringRef CFLocaleKey;

// Component keys of CFLocaleCreateComponentsFromLocaleIdentifier.
extern const CFLocaleKey kCFLocaleLanguageCode;
extern const CFLocaleKey kCFLocaleCountryCode;

// The user's languages, most preferred first, as identifiers such as
// "fr-CA" or "en": the elements of LANGUAGE (":"-separated), then the first
// set one of LC_ALL, LC_MESSAGES and LANG; codesets and modifiers dropped,
// "C" and "POSIX" skipped, duplicates left out. Read on every call.
CFArrayRef CFLocaleCopyPreferredLanguages(void);

// The current locale: the first set one of LC_ALL, LC_MESSAGES and LANG
// without codeset and modifier ("fr_CH.UTF-8" gives "fr_CH"); "C", "POSIX"
// or nothing give the identifier "".
CFLocaleRef CFLocaleCopyCurrent(void);
// A locale with the given identifier (copied as it is).
CFLocaleRef CFLocaleCreate(CFAllocatorRef allocator, CFLocaleIdentifier identifier);
// The identifier of a locale; owned by the locale.
CFLocaleIdentifier CFLocaleGetIdentifier(CFLocaleRef locale);

// The canonical language identifier: language in lower case, script in
// title case, region in upper case, joined by "-"; codeset and modifier
// dropped ("fr_ca.UTF-8" gives "fr-CA"). Null for a null string.
CFLocaleIdentifier CFLocaleCreateCanonicalLanguageIdentifierFromString(CFAllocatorRef allocator,
                                                                       CFStringRef localeIdentifier);
// The language code and, when present, the country code (two letters or
// three digits, after an optional four-letter script) of an identifier
// separated by "_" or "-": "zh-Hans_CN" gives {language "zh", country "CN"}.
CFDictionaryRef CFLocaleCreateComponentsFromLocaleIdentifier(CFAllocatorRef allocator,
                                                             CFLocaleIdentifier localeID);
