/*
 * Tests the locale functions against environment settings and identifier strings, and checks how
 * arrays and dictionaries built with the CF type callbacks retain values. Env replaces the four
 * locale variables for one case and restores them when it is destroyed, so each loop iteration
 * starts from a known environment. text and preferred turn CF results into std::string so that
 * expectations compare plain values.
 */
#include "CoreFoundation/CFLocale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// Gives "<null>" for a null string or for one that does not fit the 256-byte buffer, so absent
// dictionary entries compare against that marker.
std::string text(CFStringRef s) {
  char buf[256];
  return s && CFStringGetCString(s, buf, sizeof buf, kCFStringEncodingUTF8) ? buf : "<null>";
}

// Sets the locale variables for one case and puts the old values back.
class Env {
public:
  // Each of the four variables is either set from values or unset, so one left out of values (or
  // mapped to null) is cleared rather than inherited. The old value is copied to the heap because
  // getenv's pointer is not kept valid across the setenv that follows.
  explicit Env(const std::map<std::string, const char*>& values) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* old = getenv(name);
      saved_[name] = old ? new std::string(old) : nullptr;
      auto it = values.find(name);
      if (it != values.end() && it->second)
        setenv(name, it->second, 1);
      else
        unsetenv(name);
    }
  }
  ~Env() {
    for (auto& s : saved_) {
      if (s.second) setenv(s.first.c_str(), s.second->c_str(), 1);
      else unsetenv(s.first.c_str());
      delete s.second;
    }
  }

private:
  // Null marks a variable that was unset beforehand, so the destructor unsets it again rather than
  // setting it to "".
  std::map<std::string, std::string*> saved_;
};

std::vector<std::string> preferred() {
  CFArrayRef a = CFLocaleCopyPreferredLanguages();
  std::vector<std::string> out;
  for (CFIndex i = 0; i < CFArrayGetCount(a); i++)
    out.push_back(text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(a, i))));
  CFRelease(a);
  return out;
}

TEST(CFLocale, PreferredLanguagesFromTheEnvironment) {
  using V = std::vector<std::string>;
  struct Case {
    std::map<std::string, const char*> env;
    V expected;
  };
  // In the second case LC_ALL wins over LC_MESSAGES and LANG, and its codeset and "@x" modifier
  // are dropped. In the fourth, "de" and "de-DE" stay distinct, and LANG's "de_DE.UTF-8" repeats
  // the second entry.
  const Case cases[] = {
      {{{"LANGUAGE", "fr_CA:en"}, {"LANG", "de_DE.UTF-8"}}, {"fr-CA", "en", "de-DE"}},
      {{{"LC_ALL", "pt_BR.UTF-8@x"}, {"LC_MESSAGES", "es_ES"}, {"LANG", "de_DE"}}, {"pt-BR"}},
      {{{"LC_MESSAGES", "es_ES"}, {"LANG", "de_DE"}}, {"es-ES"}},
      {{{"LANGUAGE", "de:de_DE"}, {"LANG", "de_DE.UTF-8"}}, {"de", "de-DE"}},
      {{{"LANG", "C.UTF-8"}}, {}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    // Env is scoped to one iteration, so the environment is restored before the next case starts.
    Env env(c.env);
    EXPECT_EQ(preferred(), c.expected);
  }
}

TEST(CFLocale, CurrentLocaleDropsCodesetAndModifier) {
  struct Case {
    const char* lang;
    const char* id;
  };
  // nullptr unsets LANG, and Env clears the other three variables, so no locale is set and the
  // identifier is "".
  const Case cases[] = {{"fr_CH.UTF-8", "fr_CH"}, {"de_DE@euro", "de_DE"}, {"POSIX", ""}, {nullptr, ""}};
  for (const Case& c : cases) {
    Env env(std::map<std::string, const char*>{{"LANG", c.lang}});
    CFLocaleRef l = CFLocaleCopyCurrent();
    EXPECT_EQ(text(CFLocaleGetIdentifier(l)), c.id);
    CFRelease(l);
  }
}

TEST(CFLocale, CanonicalIdentifiersAndComponents) {
  struct Case {
    const char* id;
    const char* canonical;
    const char* language;  // null: absent
    const char* country;
  };
  // "es-419" shows a three-digit region, "EN" is lower-cased and has no country, and "" gives an
  // empty canonical identifier and no components.
  const Case cases[] = {
      {"fr_ca.UTF-8", "fr-CA", "fr", "CA"},
      {"zh-Hans_CN", "zh-Hans-CN", "zh", "CN"},
      {"es-419", "es-419", "es", "419"},
      {"EN", "en", "en", nullptr},
      {"de_DE@euro", "de-DE", "de", "DE"},
      {"", "", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    CFStringRef id = CFStringCreateWithCString(kCFAllocatorDefault, c.id, kCFStringEncodingUTF8);
    CFStringRef canonical = CFLocaleCreateCanonicalLanguageIdentifierFromString(kCFAllocatorDefault, id);
    EXPECT_EQ(text(canonical), c.canonical) << c.id;
    CFDictionaryRef parts = CFLocaleCreateComponentsFromLocaleIdentifier(kCFAllocatorDefault, id);
    auto part = [&](CFLocaleKey key) {
      return text(static_cast<CFStringRef>(CFDictionaryGetValue(parts, key)));
    };
    EXPECT_EQ(part(kCFLocaleLanguageCode), c.language ? c.language : "<null>") << c.id;
    EXPECT_EQ(part(kCFLocaleCountryCode), c.country ? c.country : "<null>") << c.id;
    CFRelease(parts);
    CFRelease(canonical);
    CFRelease(id);
  }
}

TEST(CFLocale, ArraysAndDictionariesHoldTheirValues) {
  CFStringRef a = CFStringCreateWithCString(kCFAllocatorDefault, "a", kCFStringEncodingUTF8);
  const void* values[] = {a};
  CFArrayRef array = CFArrayCreate(kCFAllocatorDefault, values, 1, &kCFTypeArrayCallBacks);
  // Creation holds one reference, and the array retains a for a second.
  EXPECT_EQ(CFGetRetainCount(a), 2);
  const void* keys[] = {CFSTR("k")};
  CFDictionaryRef dict = CFDictionaryCreate(kCFAllocatorDefault, keys, values, 1,
                                            &kCFTypeDictionaryKeyCallBacks,
                                            &kCFTypeDictionaryValueCallBacks);
  // The dictionary's value callbacks add a third reference.
  EXPECT_EQ(CFGetRetainCount(a), 3);
  CFStringRef k2 = CFStringCreateWithCString(kCFAllocatorDefault, "k", kCFStringEncodingUTF8);
  EXPECT_EQ(CFDictionaryGetValue(dict, k2), a);  // keys match by text
  EXPECT_EQ(CFDictionaryGetValue(dict, CFSTR("other")), nullptr);
  CFRelease(k2);
  CFRelease(dict);
  CFRelease(array);
  // Releasing both containers gives back their references and leaves only the one from creation.
  EXPECT_EQ(CFGetRetainCount(a), 1);
  CFRelease(a);
  // Reading index 0 of an empty array built with null callbacks must abort with "index out of
  // bounds".
  EXPECT_DEATH(CFArrayGetValueAtIndex(array = CFArrayCreate(kCFAllocatorDefault, nullptr, 0, nullptr), 0),
               "index out of bounds");
}

}  // namespace
