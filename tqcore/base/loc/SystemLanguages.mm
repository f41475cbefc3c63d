// Reading the system's language preferences and handing the choice to the
// Cocoa layer.
#include "tqcore/base/loc/SystemLanguages.h"

#import <Foundation/NSArray.h>
#import <Foundation/NSAutoreleasePool.h>
#import <Foundation/NSDictionary.h>
#import <Foundation/NSString.h>
#import <Foundation/NSUserDefaults.h>

#include <algorithm>
#include <mutex>

#include "tqcore/base/loc/CFStringText.h"
#include "tqcore/base/loc/CLibLocale.h"
#include "tqcore/base/loc/LocaleNames.h"

namespace loc {

namespace {

const CFIndex MaxPreferred = 5;

// The language and country codes of an identifier; "" when absent.
struct Components {
  std::string language;
  std::string country;
};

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
  CFStringRef canonical = CFLocaleCreateCanonicalLanguageIdentifierFromString(kCFAllocatorDefault, first);
  std::string language = componentsOf(canonical).language;
  if (canonical) CFRelease(canonical);
  std::string country = current ? componentsOf(CFLocaleGetIdentifier(current)).country : "";
  std::string withRegion = normalLocaleName(language, country);
  ResolvedLocale resolved;
  if (!withRegion.empty() && resolveLocale(withRegion, resolved)) list.push_back(withRegion);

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
  std::call_once(once, [] { preferred = CFLocaleCopyPreferredLanguages(); });
  CFLocaleRef current = CFLocaleCopyCurrent();
  appendSystemLanguages(preferred, current, list);
  if (current) CFRelease(current);
}

namespace {

// An autoreleased NSString of a locale name. The names are ASCII; a name
// Foundation refuses is left out (nil).
NSString* nsName(const std::string& name) {
  return [NSString stringWithUTF8String:name.c_str()];
}

}  // namespace

void setAppLanguages(const std::vector<std::string>& list) {
  if (list.empty()) return;
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  NSMutableArray* languages = [NSMutableArray array];
  for (const std::string& name : list)
    if (name.find('_') != std::string::npos && nsName(name)) [languages addObject:nsName(name)];
  NSMutableDictionary* domain = [NSMutableDictionary dictionary];
  if (NSString* locale = nsName(list[0])) [domain setObject:locale forKey:@"AppleLocale"];
  [domain setObject:languages forKey:@"AppleLanguages"];
  NSUserDefaults* defaults = [NSUserDefaults standardUserDefaults];
  [defaults removeVolatileDomainForName:NSArgumentDomain];
  [defaults setVolatileDomain:domain forName:NSArgumentDomain];
  [defaults synchronize];
  [pool release];
}

}  // namespace loc
