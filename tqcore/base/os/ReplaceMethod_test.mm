#include "tqcore/base/os/ReplaceMethod.h"

#import <Foundation/NSObject.h>

#include <gtest/gtest.h>

@interface ReplaceMethodBase : NSObject
- (int)answer;
- (int)other;
@end

@implementation ReplaceMethodBase
- (int)answer {
  return 1;
}
- (int)other {
  return 2;
}
@end

@interface ReplaceMethodDerived : ReplaceMethodBase
- (int)own;
@end

@implementation ReplaceMethodDerived
- (int)own {
  return 3;
}
@end

namespace {

typedef int (*IntMethod)(id, SEL);
// IMP and the methods' own types differ; a cast through a plain function
// type says that the mismatch is meant.
typedef void (*AnyFunction)();

IMP asImp(IntMethod f) {
  return reinterpret_cast<IMP>(reinterpret_cast<AnyFunction>(f));
}

IntMethod asIntMethod(IMP imp) {
  return reinterpret_cast<IntMethod>(reinterpret_cast<AnyFunction>(imp));
}

int fortyTwo(id, SEL) {
  return 42;
}

// Each object's answers to answer, other and own (own only where it exists).
struct Answers {
  int baseAnswer, baseOther, derivedAnswer, derivedOwn;
  bool operator==(const Answers& o) const {
    return baseAnswer == o.baseAnswer && baseOther == o.baseOther &&
           derivedAnswer == o.derivedAnswer && derivedOwn == o.derivedOwn;
  }
};

std::ostream& operator<<(std::ostream& out, const Answers& a) {
  return out << a.baseAnswer << "," << a.baseOther << "," << a.derivedAnswer << "," << a.derivedOwn;
}

Answers answers() {
  ReplaceMethodBase* base = [[ReplaceMethodBase alloc] init];
  ReplaceMethodDerived* derived = [[ReplaceMethodDerived alloc] init];
  Answers a = {[base answer], [base other], [derived answer], [derived own]};
  [base release];
  [derived release];
  return a;
}

TEST(os_ReplaceMethod, SetsTheImplementationAndReturnsThePreviousOne) {
  struct Case {
    const char* what;
    Class cls;
    SEL selector;
    int previous;  // what the previous implementation answers
    Answers replaced;
  } cases[] = {
      {"own method", [ReplaceMethodDerived class], @selector(own), 3, {1, 2, 1, 42}},
      {"defined in the class", [ReplaceMethodBase class], @selector(answer), 1, {42, 2, 42, 3}},
      // Changed where it is defined: the base class answers the new way too.
      {"inherited", [ReplaceMethodDerived class], @selector(answer), 1, {42, 2, 42, 3}},
  };
  const Answers original = {1, 2, 1, 3};
  for (const Case& c : cases) {
    ASSERT_EQ(original, answers()) << c.what;
    IMP previous = os::replaceMethod(c.cls, c.selector, asImp(fortyTwo));
    ASSERT_NE(nullptr, previous) << c.what;
    EXPECT_EQ(c.replaced, answers()) << c.what;
    EXPECT_EQ(c.previous, asIntMethod(previous)(nil, c.selector)) << c.what;
    // Putting the previous one back answers the replacement.
    EXPECT_EQ(asImp(fortyTwo), os::replaceMethod(c.cls, c.selector, previous)) << c.what;
  }
  EXPECT_EQ(original, answers());
}

TEST(os_ReplaceMethod, NoSuchMethodGivesNullAndChangesNothing) {
  // A method of the subclass only, asked of its base; an unknown selector;
  // no class.
  EXPECT_EQ(nullptr, os::replaceMethod([ReplaceMethodBase class], @selector(own), asImp(fortyTwo)));
  EXPECT_EQ(nullptr, os::replaceMethod([ReplaceMethodDerived class], @selector(noSuchMethod),
                                       asImp(fortyTwo)));
  EXPECT_EQ(nullptr, os::replaceMethod(Nil, @selector(answer), asImp(fortyTwo)));
  const Answers original = {1, 2, 1, 3};
  EXPECT_EQ(original, answers());
  EXPECT_FALSE([ReplaceMethodBase instancesRespondToSelector:@selector(own)]);
}

}  // namespace
