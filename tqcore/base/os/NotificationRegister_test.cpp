/*
 * Tests os::NotificationRegister against a centre built on the stack. Recorder stands in for the
 * callback: it keeps each register pointer and notification name it gets, and throws when told to.
 * The tests check that delivery follows the registered names and senders and stops once the
 * register is destroyed. They also check that a null name registers nothing and that no kind of
 * exception from the callback escapes postNotificationName.
 */
#include "tqcore/base/os/NotificationRegister.h"

#include <Foundation/NSNotification.h>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

#include "tqcore/base/plat/Exception.h"

namespace {

// Records each notification; throws what it is told to.
class Recorder : public os::NotificationCallback {
public:
  enum Throw { None, PlatException, StdException, Other };

  void notify(os::NotificationRegister* reg, NSNotification* n) override {
    regs.push_back(reg);
    names.push_back(n->name());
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

}  // namespace

TEST(os_NotificationRegister, DeliversRegisteredNamesUntilDestroyed) {
  NSNotificationCenter centre;
  Recorder rec;
  int sender = 0, otherSender = 0;
  {
    os::NotificationRegister reg(&rec, &centre, "first", &sender);
    reg.add("second", nullptr);
    centre.postNotificationName("first", &sender);
    // Not delivered: "first" was registered for &sender only, so the same name from another sender
    // is filtered out.
    centre.postNotificationName("first", &otherSender);  // another sender
    // Delivered: "second" was added with a null object, which matches any sender.
    centre.postNotificationName("second", &otherSender);
    centre.postNotificationName("third", &sender);
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), rec.names);
    EXPECT_EQ((std::vector<os::NotificationRegister*>{&reg, &reg}), rec.regs);
  }
  // The register's destructor removed the observer, so this post reaches nothing and the count
  // stays at 2.
  centre.postNotificationName("first", &sender);
  EXPECT_EQ(2u, rec.names.size());
}

TEST(os_NotificationRegister, WithoutNameNothingIsRegistered) {
  NSNotificationCenter centre;
  Recorder rec;
  os::NotificationRegister reg(&rec, &centre, nullptr, nullptr);
  centre.postNotificationName("any", nullptr);
  EXPECT_TRUE(rec.names.empty());
}

TEST(os_NotificationRegister, ThrowingCallbackDoesNotReachTheCentre) {
  NSNotificationCenter centre;
  for (Recorder::Throw t : {Recorder::PlatException, Recorder::StdException, Recorder::Other}) {
    Recorder rec;
    rec.toThrow = t;
    os::NotificationRegister reg(&rec, &centre, "n", nullptr);
    // Streaming t prints the case's enum number when a check fails.
    EXPECT_NO_THROW(centre.postNotificationName("n", nullptr)) << t;
    EXPECT_EQ(1u, rec.names.size()) << t;
  }
}
