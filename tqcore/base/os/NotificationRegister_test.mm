#include "tqcore/base/os/NotificationRegister.h"

#import <Foundation/NSNotification.h>

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "tqcore/base/os/AutoreleasePool.h"
#include "tqcore/base/os/NSUtil.h"
#include "tqcore/base/plat/Exception.h"

namespace {

// Records each notification; throws what it is told to.
class Recorder : public os::NotificationCallback {
public:
  enum Throw { None, PlatException, StdException, Other };

  void notify(os::NotificationRegister* reg, NSNotification* n) override {
    regs.push_back(reg);
    names.push_back(os::utf8FromNsString([n name]));
    switch (toThrow) {
      case None: break;
      case PlatException: throw plat::Exception("callback failed");
      case StdException: throw std::runtime_error("callback failed");
      case Other: throw 42;
    }
  }

  Throw toThrow = None;
  std::vector<os::NotificationRegister*> regs;
  std::vector<std::string> names;
};

// A private centre, so that nothing else of the process posts to it.
class Centre {
public:
  Centre() : centre_([[NSNotificationCenter alloc] init]) {}
  ~Centre() { [centre_ release]; }
  NSNotificationCenter* get() const { return centre_; }
  void post(const char* name, id sender) {
    [centre_ postNotificationName:os::nsStringFromUtf8(name) object:sender];
  }

private:
  NSNotificationCenter* centre_;
};

}  // namespace

TEST(os_NotificationRegister, DeliversRegisteredNamesUntilDestroyed) {
  os::AutoreleasePool pool;
  Centre centre;
  Recorder rec;
  NSObject* sender = [[NSObject new] autorelease];
  NSObject* otherSender = [[NSObject new] autorelease];
  {
    os::NotificationRegister reg(&rec, centre.get(), "first", sender);
    reg.add("second", nil);
    centre.post("first", sender);
    centre.post("first", otherSender);  // another sender
    centre.post("second", otherSender);
    centre.post("third", sender);
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), rec.names);
    EXPECT_EQ((std::vector<os::NotificationRegister*>{&reg, &reg}), rec.regs);
  }
  centre.post("first", sender);
  EXPECT_EQ(2u, rec.names.size());
}

TEST(os_NotificationRegister, WithoutNameNothingIsRegistered) {
  os::AutoreleasePool pool;
  Centre centre;
  Recorder rec;
  os::NotificationRegister reg(&rec, centre.get(), nullptr, nil);
  centre.post("any", nil);
  EXPECT_TRUE(rec.names.empty());
}

TEST(os_NotificationRegister, ThrowingCallbackDoesNotReachTheCentre) {
  os::AutoreleasePool pool;
  Centre centre;
  for (Recorder::Throw t : {Recorder::PlatException, Recorder::StdException, Recorder::Other}) {
    Recorder rec;
    rec.toThrow = t;
    os::NotificationRegister reg(&rec, centre.get(), "n", nil);
    EXPECT_NO_THROW(centre.post("n", nil)) << t;
    EXPECT_EQ(1u, rec.names.size()) << t;
  }
}
