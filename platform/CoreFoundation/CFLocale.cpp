/*
 * Derives locale data from identifier text and from the locale environment variables. subtags cuts
 * an identifier at its first "." or "@" and splits the rest at "_" and "-". parseIdentifier then
 * takes the first subtag as the language, followed by an optional four-letter script and then a
 * region, in that order. languageIdentifier re-cases these parts and joins them with "-"; both the
 * preferred-language list and the canonical-identifier function use it. The current locale and the
 * last preferred-language candidate both come from messagesLocale, so they follow the same
 * variable precedence.
 */
#include "CoreFoundation/CFLocale.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "CoreFoundation/CFInternal.h"

// Holds one reference to its identifier, which the destructor releases; CFLocaleGetIdentifier
// returns that reference without retaining it.
struct __CFLocale : cfstandin::Object {
  CFStringRef identifier;

  explicit __CFLocale(CFStringRef id) : Object(&cfstandin::deleteObject<__CFLocale>), identifier(id) {}
  ~__CFLocale() { CFRelease(identifier); }
};

const CFLocaleKey kCFLocaleLanguageCode = CFSTR("kCFLocaleLanguageCodeKey");
const CFLocaleKey kCFLocaleCountryCode = CFSTR("kCFLocaleCountryCodeKey");

namespace {

// The subtags of an identifier: the text before any "." or "@", split at
// "_" and "-".
std::vector<std::string> subtags(const std::string& id) {
  std::vector<std::string> out;
  // When neither "." nor "@" is found, find_first_of returns npos and substr keeps the whole text;
  // "zh-Hans_CN.UTF-8" gives "zh-Hans_CN".
  std::string head = id.substr(0, id.find_first_of(".@"));
  size_t start = 0;
  for (;;) {
    size_t sep = head.find_first_of("_-", start);
    // Each separator closes one subtag, so empty subtags are kept: "en__US" gives "en", "", "US".
    // An empty identifier gives one empty subtag, which lets parseIdentifier read tags[0] without
    // a check.
    out.push_back(head.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
    if (sep == std::string::npos) break;
    start = sep + 1;
  }
  return out;
}

bool allOf(const std::string& s, int (*pred)(int)) {
  // An empty string matches no class, so an empty subtag is never taken as a script or a region.
  if (s.empty()) return false;
  // Each byte goes through unsigned char so that values above 127 reach the ctype predicates as
  // non-negative ints.
  for (unsigned char c : s)
    if (!pred(c)) return false;
  return true;
}

bool isScript(const std::string& s) { return s.size() == 4 && allOf(s, isalpha); }
bool isRegion(const std::string& s) {
  // Two letters or three digits: "CA" and "419" qualify, "CAN" and "41" do not.
  return (s.size() == 2 && allOf(s, isalpha)) || (s.size() == 3 && allOf(s, isdigit));
}

std::string withCase(std::string s, bool upperFirst, bool upperRest) {
  for (size_t i = 0; i < s.size(); i++) {
    // (false,false) gives lower case "fr", (true,false) title case "Hans", and (true,true) upper
    // case "CN".
    bool upper = i == 0 ? upperFirst : upperRest;
    s[i] = char(upper ? toupper((unsigned char)s[i]) : tolower((unsigned char)s[i]));
  }
  return s;
}

// Language, script and region of an identifier (empty when absent).
void parseIdentifier(const std::string& id, std::string& language, std::string& script,
                     std::string& region) {
  std::vector<std::string> tags = subtags(id);
  language = tags[0];
  size_t i = 1;
  // A region is looked for only right after the optional script, and later subtags are ignored:
  // "zh-Hans_CN" moves i to 2 and gives region "CN", "en-US-x" gives "US", and "de-1996" gives
  // neither a script nor a region.
  if (i < tags.size() && isScript(tags[i])) script = tags[i++];
  if (i < tags.size() && isRegion(tags[i])) region = tags[i];
}

CFStringRef makeString(const std::string& text) {
  CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
  // Falls back to an empty string when the text cannot be converted; the caller owns the returned
  // reference.
  return s ? s : CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingUTF8);
}

// The value of a variable, or "" when unset.
std::string env(const char* name) {
  const char* v = getenv(name);
  return v ? v : "";
}

bool isPlainC(const std::string& name) {
  // Names that carry no language: unset or empty, "C", "POSIX", or a "C." name such as "C.UTF-8".
  return name.empty() || name == "C" || name == "POSIX" || name.compare(0, 2, "C.") == 0;
}

// The first set one of LC_ALL, LC_MESSAGES and LANG.
std::string messagesLocale() {
  // LC_ALL overrides LC_MESSAGES, which overrides LANG; a variable set to "" counts as unset.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::string v = env(name);
    if (!v.empty()) return v;
  }
  return std::string();
}

// "fr_CA.UTF-8" as a preferred-language identifier: "fr-CA".
std::string languageIdentifier(const std::string& name) {
  std::string language, script, region;
  parseIdentifier(name, language, script, region);
  // "fr_ca.UTF-8" gives language "fr" and region "ca", so the result is "fr-CA"; "zh-hans_cn"
  // gives "zh-Hans-CN".
  std::string id = withCase(language, false, false);
  if (!script.empty()) id += "-" + withCase(script, true, false);
  if (!region.empty()) id += "-" + withCase(region, true, true);
  return id;
}

}  // namespace

CFArrayRef CFLocaleCopyPreferredLanguages(void) {
  std::vector<std::string> names;
  std::string language = env("LANGUAGE");
  size_t start = 0;
  // LANGUAGE is split at ':' in order, so "fr_CA:en" gives "fr_CA" and then "en"; an unset or
  // empty LANGUAGE adds no entries.
  while (!language.empty()) {
    size_t colon = language.find(':', start);
    names.push_back(language.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  // The messages locale is appended last as the least preferred entry; it is "" when no variable
  // is set, and isPlainC drops it below.
  names.push_back(messagesLocale());

  std::vector<std::string> ids;
  for (const std::string& name : names) {
    if (isPlainC(name)) continue;
    std::string id = languageIdentifier(name);
    // An entry such as ".UTF-8" yields an empty language and is skipped.
    if (id.empty()) continue;
    bool seen = false;
    // Duplicates are compared after canonicalization, so "de_DE" and "de_DE.UTF-8" count as one;
    // the first occurrence keeps its place.
    for (const std::string& other : ids) seen = seen || other == id;
    if (!seen) ids.push_back(id);
  }
  std::vector<const void*> values;
  for (const std::string& id : ids) values.push_back(makeString(id));
  CFArrayRef array = CFArrayCreate(kCFAllocatorDefault, values.data(), CFIndex(values.size()),
                                   &kCFTypeArrayCallBacks);
  // kCFTypeArrayCallBacks makes the array retain each string, so the references from makeString
  // are given up once the array holds them.
  for (const void* v : values) CFRelease(v);
  return array;
}

CFLocaleRef CFLocaleCopyCurrent(void) {
  std::string name = messagesLocale();
  // The separators and case of the name are kept, and only the codeset and modifier are cut:
  // "de_DE@euro" gives "de_DE".
  std::string id = isPlainC(name) ? std::string() : name.substr(0, name.find_first_of(".@"));
  return new __CFLocale(makeString(id));
}

CFLocaleRef CFLocaleCreate(CFAllocatorRef, CFLocaleIdentifier identifier) {
  if (!identifier) return nullptr;
  // The locale takes its own reference, which ~__CFLocale releases; a null identifier yields no
  // locale.
  return new __CFLocale(static_cast<CFStringRef>(CFRetain(identifier)));
}

CFLocaleIdentifier CFLocaleGetIdentifier(CFLocaleRef locale) {
  return locale->identifier;
}

CFLocaleIdentifier CFLocaleCreateCanonicalLanguageIdentifierFromString(CFAllocatorRef,
                                                                       CFStringRef localeIdentifier) {
  if (!localeIdentifier) return nullptr;
  return makeString(languageIdentifier(cfstandin::textOf(localeIdentifier)));
}

CFDictionaryRef CFLocaleCreateComponentsFromLocaleIdentifier(CFAllocatorRef, CFLocaleIdentifier localeID) {
  std::string language, script, region;
  // A null identifier leaves every part empty, which gives an empty dictionary rather than null.
  if (localeID) parseIdentifier(cfstandin::textOf(localeID), language, script, region);
  std::vector<const void*> keys, values;
  // Only the language and the region become entries; a parsed script is dropped, and an absent
  // part leaves its key out rather than mapping it to "".
  if (!language.empty()) {
    keys.push_back(kCFLocaleLanguageCode);
    values.push_back(makeString(withCase(language, false, false)));
  }
  if (!region.empty()) {
    keys.push_back(kCFLocaleCountryCode);
    values.push_back(makeString(withCase(region, true, true)));
  }
  CFDictionaryRef dict = CFDictionaryCreate(kCFAllocatorDefault, keys.data(), values.data(),
                                            CFIndex(keys.size()), &kCFTypeDictionaryKeyCallBacks,
                                            &kCFTypeDictionaryValueCallBacks);
  for (const void* v : values) CFRelease(v);
  return dict;
}
