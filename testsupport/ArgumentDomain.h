// The argument domain of the standard user defaults as tests read it back.
// Objective-C++: include it from Name_test.mm files only.
#pragma once

#import <Foundation/NSArray.h>
#import <Foundation/NSAutoreleasePool.h>
#import <Foundation/NSDictionary.h>
#import <Foundation/NSString.h>
#import <Foundation/NSUserDefaults.h>

#include <string>
#include <vector>

namespace testsupport {

// The argument domain of the standard user defaults, read back: its size,
// "AppleLocale" and "AppleLanguages".
struct ArgumentDomain {
  size_t size = 0;
  std::string locale;
  std::vector<std::string> languages;
};

inline ArgumentDomain argumentDomain() {
  ArgumentDomain out;
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  NSDictionary* domain = [[NSUserDefaults standardUserDefaults] volatileDomainForName:NSArgumentDomain];
  out.size = [domain count];
  id locale = [domain objectForKey:@"AppleLocale"];
  if ([locale isKindOfClass:[NSString class]]) out.locale = [locale UTF8String];
  id languages = [domain objectForKey:@"AppleLanguages"];
  if ([languages isKindOfClass:[NSArray class]])
    for (NSUInteger i = 0; i < [languages count]; ++i)
      out.languages.push_back([[languages objectAtIndex:i] UTF8String]);
  [pool release];
  return out;
}

}  // namespace testsupport
