#include "tqcore/base/os/NSExceptionShim.h"

#import <Foundation/NSArray.h>
#import <Foundation/NSException.h>
#import <Foundation/NSString.h>

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

#include "tqcore/base/os/AutoreleasePool.h"

TEST(os_NSExceptionShim, OutOfRangeIndexComesThroughWithItsReason) {
  os::AutoreleasePool pool;
  NSArray* array = [NSArray arrayWithObjects:@"a", @"b", nil];
  id item = nil;
  try {
    os::catchingNSException([&] { item = [array objectAtIndex:5]; });
    FAIL() << "no exception";
  } catch (const os::NSExceptionError& e) {
    EXPECT_STREQ("NSRangeException", e.typeName());
    EXPECT_NE(std::string::npos, std::string(e.str()).find("5")) << e.str();
    EXPECT_STRNE("", e.str());
  }
  EXPECT_EQ(nil, item);
  os::catchingNSException([&] { item = [array objectAtIndex:1]; });
  EXPECT_STREQ("b", [item UTF8String]);
}

TEST(os_NSExceptionShim, RaisedNameAndReasonAreKeptAndCut) {
  os::AutoreleasePool pool;
  const std::string longReason(400, 'r');
  struct Case {
    NSString* name;
    std::string reason;
    std::string wantReason;
  } cases[] = {
      {@"TqTestException", "it failed", "it failed"},
      {@"TqTestException", longReason, longReason.substr(0, plat::Exception::MessageSize - 1)},
  };
  for (const Case& c : cases) {
    try {
      os::catchingNSException([&] {
        [NSException raise:c.name format:@"%s", c.reason.c_str()];
      });
      ADD_FAILURE() << "no exception for " << c.reason;
    } catch (const plat::Exception& e) {
      EXPECT_STREQ("TqTestException", e.typeName());
      EXPECT_EQ(c.wantReason, e.str());
      if (c.reason.size() < 100) {
        EXPECT_STREQ(("[TqTestException] " + c.reason).c_str(), e.displayText().str());
      }
    }
  }
}

TEST(os_NSExceptionShim, CxxExceptionsPassUnchanged) {
  EXPECT_THROW(os::catchingNSException([] { throw std::runtime_error("c++"); }),
               std::runtime_error);
  int calls = 0;
  os::catchingNSException([&] { ++calls; });
  EXPECT_EQ(1, calls);
}
