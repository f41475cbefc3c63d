#include "tqcore/base/loc/SystemLanguages.h"

#include <gtest/gtest.h>

#include <locale.h>

#import <Foundation/NSArray.h>
#import <Foundation/NSAutoreleasePool.h>
#import <Foundation/NSDictionary.h>
#import <Foundation/NSString.h>
#import <Foundation/NSUserDefaults.h>

#include "testsupport/ArgumentDomain.h"

namespace {

using Names = std::vector<std::string>;

using testsupport::ArgumentDomain;
using testsupport::argumentDomain;

// A preferred-languages array as the system gives it.
CFArrayRef makeArray(const Names& ids) {
  std::vector<const void*> values;
  for (const std::string& id : ids)
    values.push_back(CFStringCreateWithCString(kCFAllocatorDefault, id.c_str(), kCFStringEncodingUTF8));
  CFArrayRef array = CFArrayCreate(kCFAllocatorDefault, values.data(), CFIndex(values.size()),
                                   &kCFTypeArrayCallBacks);
  for (const void* v : values) CFRelease(v);
  return array;
}

CFLocaleRef makeLocale(const char* id) {
  CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, id, kCFStringEncodingUTF8);
  CFLocaleRef l = CFLocaleCreate(kCFAllocatorDefault, s);
  CFRelease(s);
  return l;
}

Names systemLanguages(const Names& preferred, const char* current) {
  CFArrayRef array = makeArray(preferred);
  CFLocaleRef locale = makeLocale(current);
  Names list;
  loc::appendSystemLanguages(array, locale, list);
  CFRelease(array);
  CFRelease(locale);
  return list;
}

bool haveLocale(const char* name) {
  locale_t l = newlocale(LC_ALL_MASK, name, (locale_t)0);
  if (l == (locale_t)0) return false;
  freelocale(l);
  return true;
}

TEST(loc_SystemLanguages, FirstLanguageWithTheCurrentRegionThenThePreferredOnes) {
  if (!haveLocale("fr_CH.UTF-8")) GTEST_SKIP() << "locale fr_CH.UTF-8 is not installed (locales-all)";
  EXPECT_EQ(systemLanguages({"fr-CA", "en-GB"}, "de_CH"), (Names{"fr_CH", "fr_CA", "en_GB"}));
}

TEST(loc_SystemLanguages, RegionTheCLibraryLacksIsLeftOut) {
  EXPECT_EQ(systemLanguages({"fr-CA"}, "fr_QQ"), (Names{"fr_CA"}));
}

TEST(loc_SystemLanguages, AtMostFivePreferredLanguagesInNormalForm) {
  EXPECT_EQ(systemLanguages({"xx", "de", "pt", "es-419", "it", "nl", "sv"}, ""),
            (Names{"xx", "de_DE", "pt_BR", "es_419", "it_IT"}));
  EXPECT_EQ(systemLanguages({}, "de_CH"), Names{});
  Names none;
  loc::appendSystemLanguages(nullptr, nullptr, none);
  EXPECT_TRUE(none.empty());
}

TEST(loc_SystemLanguages, AppLanguagesReplaceTheArgumentDomain) {
  NSUserDefaults* defaults = [NSUserDefaults standardUserDefaults];
  [defaults removeVolatileDomainForName:NSArgumentDomain];
  [defaults setVolatileDomain:[NSDictionary dictionaryWithObject:@"x" forKey:@"Other"]
                      forName:NSArgumentDomain];
  loc::setAppLanguages({"xx", "fr_FR", "en_US"});
  ArgumentDomain domain = argumentDomain();
  EXPECT_EQ(domain.size, 2u);
  EXPECT_EQ(domain.locale, "xx");
  EXPECT_EQ(domain.languages, (Names{"fr_FR", "en_US"}));
  loc::setAppLanguages({});  // an empty list changes nothing
  EXPECT_EQ(argumentDomain().locale, "xx");
}

}  // namespace
