/*
 * Tests Uid parsing, account and group lookups and membership against this machine's own
 * databases, relying on a root account and a root group with gid 0.
 */
#include "tqcore/base/os/Users.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "tqcore/base/plat/Exception.h"

namespace {

// A uid with no account on this machine.
uint32_t unusedUid() {
  // Returns the first uid, counting down from 3999999999, for which getpwuid finds no account.
  for (uint32_t uid = 3999999999u;; --uid) {
    if (!getpwuid(uid))
      return uid;
  }
}

}  // namespace

TEST(os_Uid, ParsesDecimalTextOrTakesTheEffectiveUid) {
  EXPECT_EQ(geteuid(), static_cast<uint32_t>(os::Uid()));
  EXPECT_EQ(501u, static_cast<uint32_t>(os::Uid("501")));
  // "-1" is within range and wraps to all ones.
  EXPECT_EQ(0xFFFFFFFFu, static_cast<uint32_t>(os::Uid("-1")));
  EXPECT_THROW(os::Uid("12x"), plat::BadNum);
  // One past UINT32_MAX.
  EXPECT_THROW(os::Uid("4294967296"), plat::BadNum);
}

TEST(os_UserInfo, LooksUpAccountsByNameAndUid) {
  os::UserInfo root = os::getUserInfo(true, "root", os::Uid(0u));
  EXPECT_TRUE(root.found);
  EXPECT_EQ(0u, root.pw.pw_uid);
  os::UserInfo byUid = os::getUserInfo(false, nullptr, os::Uid(0u));
  EXPECT_STREQ("root", byUid.pw.pw_name);
  EXPECT_EQ("root", std::string(os::getUserName(os::Uid(0u), "?").str()));
}

TEST(os_UserInfo, MissingAccountsThrowWithTheirTexts) {
  uint32_t uid = unusedUid();
  std::string expected = "getpwuid(" + std::to_string(uid) + "): account not found";
  try {
    os::getUserInfo(false, nullptr, os::Uid(uid));
    FAIL() << "no exception";
  } catch (const plat::SystemException& e) {
    // Only the start of the text is compared, so anything the exception adds after the message is
    // allowed.
    EXPECT_EQ(0u, std::string(e.str()).find(expected)) << e.str();
  }
  try {
    os::getUserInfo(true, nullptr, os::Uid(0u));
    FAIL() << "no exception";
  } catch (const plat::SystemException& e) {
    EXPECT_EQ(0u, std::string(e.str()).find("getpwnam(<null>): null name")) << e.str();
  }
  EXPECT_EQ("fallback", std::string(os::getUserName(os::Uid(uid), "fallback").str()));
}

TEST(os_Groups, LookupByNameThenByNumber) {
  os::GroupInfo g;
  // Starting at true shows that lookupGroup clears the flag on a lookup by name.
  bool numeric = true;
  ASSERT_TRUE(os::lookupGroup("root", &g, &numeric));
  EXPECT_FALSE(numeric);
  EXPECT_EQ(0u, g.gr.gr_gid);
  // With no group named "0", the text is found as gid 0, which sets the flag.
  ASSERT_TRUE(os::lookupGroup("0", &g, &numeric));
  EXPECT_TRUE(numeric);
  EXPECT_STREQ("root", g.gr.gr_name);
  EXPECT_FALSE(os::lookupGroup("no-such-group-here", &g, &numeric));
  EXPECT_THROW(os::getGroupInfo("no-such-group-here", 0), plat::SystemException);
}

TEST(os_Groups, MembershipUsesPrimaryGroupMembersAndService) {
  EXPECT_TRUE(os::isUserInGroup("root", "root"));
  EXPECT_FALSE(os::isUserInGroup("nobody", "root"));
  EXPECT_FALSE(os::isUserInGroup("no-such-user-here", "root"));
  EXPECT_FALSE(os::isUserInGroup("root", "no-such-group-here"));
}
