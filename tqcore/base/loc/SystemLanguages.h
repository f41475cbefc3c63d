// The user's languages as the system reports them (CoreFoundation), in
// normal form, and the hand-over of the chosen languages to the Cocoa
// layer's defaults ("AppleLocale", "AppleLanguages").
#pragma once

#include <string>
#include <vector>

#include "CoreFoundation/CFLocale.h"

namespace loc {

// Appends the system languages worked out from the preferred languages and
// the current locale: the first preferred language with the current
// locale's country (only when the C library supports it), then the first
// five preferred languages, each in normal form. A null or empty array
// appends nothing.
void appendSystemLanguages(CFArrayRef preferred, CFLocaleRef current, std::vector<std::string>& list);

// appendSystemLanguages with the preferred languages read once per process
// and the current locale.
void appendSystemLanguages(std::vector<std::string>& list);

// Sets the argument domain of the standard user defaults to "AppleLocale" =
// the first name and "AppleLanguages" = the names holding "_". Nothing for
// an empty list.
void setAppLanguages(const std::vector<std::string>& list);

}  // namespace loc
