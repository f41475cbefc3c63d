// Users and groups: user ids from text, account and group records, and the
// group-membership test (primary group, member list, then the system's
// membership service).
#pragma once

#include <cstdint>
#include <grp.h>
#include <pwd.h>
#include <vector>

#include "tqcore/base/plat/String.h"

namespace os {

// An unsigned 32-bit user id.
class Uid {
public:
  // Decimal text (a leading '-' allowed, within 32 bits); null gives the
  // effective uid. Other text throws plat::BadNum "Invalid user id '%s'".
  explicit Uid(const char* text = nullptr);
  Uid(uint32_t uid) : uid_(uid) {}
  operator uint32_t() const { return uid_; }

private:
  uint32_t uid_;
};

// A user account record: the passwd fields in an owned buffer.
class UserInfo {
public:
  UserInfo() : found(false), pw() {}
  UserInfo(UserInfo&&) = default;
  UserInfo& operator=(UserInfo&&) = default;
  UserInfo(const UserInfo&) = delete;
  UserInfo& operator=(const UserInfo&) = delete;

  bool found;
  struct passwd pw;
  std::vector<char> buf;
};

// A group record: the group fields in an owned buffer.
class GroupInfo {
public:
  GroupInfo() : found(false), gr() {}
  GroupInfo(GroupInfo&&) = default;
  GroupInfo& operator=(GroupInfo&&) = default;
  GroupInfo(const GroupInfo&) = delete;
  GroupInfo& operator=(const GroupInfo&) = delete;

  bool found;
  struct group gr;
  std::vector<char> buf;
};

// The account by name (byName) or by uid. Throws plat::SystemException
// "getpwnam(<name>)" or "getpwuid(<uid>)", followed by ": account not found"
// when the system reported no error, or ": null name" when asked by name
// without one.
UserInfo getUserInfo(bool byName, const char* name, Uid uid);
// The account name of uid, or fallback when the lookup fails.
plat::String getUserName(Uid uid, const char* fallback);

// The group by name, or by gid when name is null. Throws
// plat::SystemException "getgrnam" or "getgrgid".
GroupInfo getGroupInfo(const char* name, gid_t gid);
// Looks text up as a group name, then, when text is a whole decimal number,
// as a gid (setting *isNumeric). False when neither works.
bool lookupGroup(const char* text, GroupInfo* out, bool* isNumeric);

// True when the user's primary group is the group, the user is in the
// group's member list, or the system's membership service says so. Unknown
// users or groups and failing calls give false.
bool isUserInGroup(const char* user, const char* group);

}  // namespace os
