// Switches the appearance that the system colours read, for tests: sets or
// removes the user default "AppleInterfaceStyle" in the argument domain,
// which is searched first and never stored. Objective-C++: include it from
// Name_test.mm files only.
#pragma once

#import <Foundation/NSDictionary.h>
#import <Foundation/NSUserDefaults.h>

#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/os/NSUtil.h"

namespace testsupport {

// style: "Dark", or null for the default (light) appearance.
inline void setInterfaceStyle(const char* style) {
  os::AutoreleasePool pool;
  NSUserDefaults* defaults = [NSUserDefaults standardUserDefaults];
  NSMutableDictionary* args =
      [[[defaults volatileDomainForName:NSArgumentDomain] mutableCopy] autorelease];
  if (!args)
    args = [NSMutableDictionary dictionary];
  if (style)
    [args setObject:os::nsStringFromUtf8(style) forKey:@"AppleInterfaceStyle"];
  else
    [args removeObjectForKey:@"AppleInterfaceStyle"];
  [defaults removeVolatileDomainForName:NSArgumentDomain];
  [defaults setVolatileDomain:args forName:NSArgumentDomain];
}

}  // namespace testsupport
