// Reading the system's language preferences and handing the choice to the
// Cocoa layer.
#include "tqcore/base/loc/SystemLanguages.h"

#include <Foundation/NSUserDefaults.h>

#include <algorithm>
#include <mutex>

#include "tqcore/base/loc/CFStringText.h"
#include "tqcore/base/loc/CLibLocale.h"
#include "tqcore/base/loc/LocaleNames.h"

namespace loc {

namespace {

// Caps the loop below at five identifiers. With seven preferred languages, only the first five
// become names, after the optional region entry.
const CFIndex MaxPreferred = 5;

// The language and country codes of an identifier; "" when absent.
struct Components {
  std::string language;
  std::string country;
};

// Gives empty components for a null identifier or when CoreFoundation returns no component
// dictionary. The dictionary is created here, so it is released once both codes are copied out.
Components componentsOf(CFStringRef identifier) {
  Components out;
  if (!identifier) return out;
  CFDictionaryRef parts = CFLocaleCreateComponentsFromLocaleIdentifier(kCFAllocatorDefault, identifier);
  if (!parts) return out;
  out.language = utf8Of(static_cast<CFStringRef>(CFDictionaryGetValue(parts, kCFLocaleLanguageCode))).str();
  out.country = utf8Of(static_cast<CFStringRef>(CFDictionaryGetValue(parts, kCFLocaleCountryCode))).str();
  CFRelease(parts);
  return out;
}

}  // namespace

void appendSystemLanguages(CFArrayRef preferred, CFLocaleRef current, std::vector<std::string>& list) {
  if (!preferred) return;
  CFIndex count = CFArrayGetCount(preferred);
  if (count == 0) return;

  CFStringRef first = static_cast<CFStringRef>(CFArrayGetValueAtIndex(preferred, 0));
  // The first preferred entry is canonicalized before it is split. The canonical string is owned
  // here, so it is released once its language is taken.
  CFStringRef canonical = CFLocaleCreateCanonicalLanguageIdentifierFromString(kCFAllocatorDefault, first);
  std::string language = componentsOf(canonical).language;
  if (canonical) CFRelease(canonical);
  // The country comes from the current locale, not from the preferred entry. A first preferred
  // "fr" with current locale "en_CA" passes the pair "fr", "CA" to normalLocaleName.
  std::string country = current ? componentsOf(CFLocaleGetIdentifier(current)).country : "";
  std::string withRegion = normalLocaleName(language, country);
  ResolvedLocale resolved;
  // Only this combined name has to pass resolveLocale. The names from the loop are appended
  // unchecked, and nothing removes duplicates, so one name can appear twice.
  if (!withRegion.empty() && resolveLocale(withRegion, resolved)) list.push_back(withRegion);

  // The loop starts again at index zero, so the first preferred language is also appended in its
  // own form.
  for (CFIndex i = 0; i < std::min(count, MaxPreferred); ++i) {
    CFStringRef id = static_cast<CFStringRef>(CFArrayGetValueAtIndex(preferred, i));
    Components parts = componentsOf(id);
    std::string name = normalLocaleName(parts.language, parts.country);
    if (!name.empty()) list.push_back(name);
  }
}

void appendSystemLanguages(std::vector<std::string>& list) {
  static std::once_flag once;
  static CFArrayRef preferred = nullptr;  // kept for the whole run
  // The preferred list is copied once per process and never released, so later changes to the
  // system setting are not seen. The current locale is copied on every call and released after
  // use.
  std::call_once(once, [] { preferred = CFLocaleCopyPreferredLanguages(); });
  CFLocaleRef current = CFLocaleCopyCurrent();
  appendSystemLanguages(preferred, current, list);
  if (current) CFRelease(current);
}

// The first name becomes "AppleLocale" even without "_", while "AppleLanguages" keeps only names
// holding "_", in order. For {"en", "de_DE", "fr_FR"} this gives "en" and {"de_DE", "fr_FR"}.
void setAppLanguages(const std::vector<std::string>& list) {
  if (list.empty()) return;
  std::vector<std::string> languages;
  for (const std::string& name : list)
    if (name.find('_') != std::string::npos) languages.push_back(name);
  NSUserDefaultsDictionary domain;
  domain["AppleLocale"] = list[0];
  domain["AppleLanguages"] = languages;
  NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
  // The argument domain is dropped and set anew, so it holds just these two keys before
  // synchronize.
  defaults->removeVolatileDomainForName(NSArgumentDomain);
  defaults->setVolatileDomain(domain, NSArgumentDomain);
  defaults->synchronize();
}

}  // namespace loc
