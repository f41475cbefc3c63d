/*
 * Parses user ids from text and looks up account and group records through the reentrant getpw*_r
 * and getgr*_r calls, growing an owned buffer until the record fits. getUserInfo and getGroupInfo
 * throw on failure. getUserName, lookupGroup and isUserInGroup catch plat::Exception and turn it
 * into a fallback or false. isUserInGroup checks the primary gid first, then the group's member
 * list, and only then membershipServiceSaysMember.
 */
#include "tqcore/base/os/Users.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "tqcore/base/os/Membership.h"
#include "tqcore/base/plat/DString.h"
#include "tqcore/base/plat/Exception.h"

namespace os {

namespace {

const size_t kInitialBufferSize = 1024;
// Sizes double 1024, 2048, and so on up to 1 MiB; an ERANGE at 1 MiB is no longer retried and is
// thrown with rc ERANGE.
const size_t kMaxBufferSize = 1 << 20;

// Accepts an optional single '-' followed by at least one digit and nothing else, so "", "-", "+5"
// and " 5" all give false, although strtoll would take some of them.
bool isDecimal(const char* s) {
  if (*s == '-')
    ++s;
  if (!*s)
    return false;
  for (; *s; ++s) {
    if (*s < '0' || *s > '9')
      return false;
  }
  return true;
}

[[noreturn]] void throwLookupFailed(const char* call, const char* what, int rc, const char* why) {
  plat::DString text("%s(%s)", call, what);
  // rc 0 means the call worked but found no record; the reason is then appended and ENOENT stands
  // in, so the exception never carries error 0.
  if (rc == 0) {
    text.appendf(": %s", why);
    rc = ENOENT;
  }
  throw plat::SystemException(text.str(), rc);
}

}  // namespace

Uid::Uid(const char* text) {
  if (!text) {
    uid_ = geteuid();
    return;
  }
  // errno is cleared so that an ERANGE seen afterwards can only come from this strtoll.
  errno = 0;
  char* end;
  long long v = strtoll(text, &end, 10);
  // The range lets negatives wrap: "-1" gives 0xFFFFFFFF, while "4294967296" is above UINT32_MAX
  // and throws.
  if (!isDecimal(text) || errno == ERANGE || v < INT32_MIN || v > UINT32_MAX)
    throw plat::BadNum(plat::DString("Invalid user id '%s'", text).str());
  uid_ = static_cast<uint32_t>(v);
}

UserInfo getUserInfo(bool byName, const char* name, Uid uid) {
  UserInfo info;
  if (byName && !name)
    throwLookupFailed("getpwnam", "<null>", 0, "null name");
  for (size_t size = kInitialBufferSize;; size *= 2) {
    // The record's string fields point into buf, so buf must stay together with pw in the returned
    // info.
    info.buf.resize(size);
    struct passwd* result = nullptr;
    int rc = byName ? getpwnam_r(name, &info.pw, info.buf.data(), size, &result)
                    : getpwuid_r(uid, &info.pw, info.buf.data(), size, &result);
    if (rc == ERANGE && size < kMaxBufferSize)
      continue;
    if (rc == 0 && result) {
      info.found = true;
      return info;
    }
    // Any other outcome, a real error or rc 0 with a null result, throws.
    if (byName)
      throwLookupFailed("getpwnam", name, rc, "account not found");
    // Sixteen bytes hold any 32-bit unsigned value in decimal, which is at most 10 digits.
    char number[16];
    snprintf(number, sizeof(number), "%u", static_cast<uint32_t>(uid));
    throwLookupFailed("getpwuid", number, rc, "account not found");
  }
}

plat::String getUserName(Uid uid, const char* fallback) {
  try {
    UserInfo info = getUserInfo(false, nullptr, uid);
    return plat::String(info.pw.pw_name);
  } catch (const plat::Exception&) {
    return plat::String(fallback);
  }
}

GroupInfo getGroupInfo(const char* name, gid_t gid) {
  GroupInfo info;
  for (size_t size = kInitialBufferSize;; size *= 2) {
    info.buf.resize(size);
    struct group* result = nullptr;
    int rc = name ? getgrnam_r(name, &info.gr, info.buf.data(), size, &result)
                  : getgrgid_r(gid, &info.gr, info.buf.data(), size, &result);
    if (rc == ERANGE && size < kMaxBufferSize)
      continue;
    if (rc == 0 && result) {
      info.found = true;
      return info;
    }
    // Unlike getUserInfo, the message is only the call's name, and a missing record (rc 0) becomes
    // ENOENT.
    throw plat::SystemException(name ? "getgrnam" : "getgrgid", rc ? rc : ENOENT);
  }
}

bool lookupGroup(const char* text, GroupInfo* out, bool* isNumeric) {
  if (isNumeric)
    *isNumeric = false;
  if (!text)
    return false;
  try {
    *out = getGroupInfo(text, 0);
    return true;
  } catch (const plat::Exception&) {
  }
  // Unlike Uid, a leading '-' is refused here rather than wrapped.
  if (*text == '-' || !isDecimal(text))
    return false;
  errno = 0;
  unsigned long long gid = strtoull(text, nullptr, 10);
  if (errno == ERANGE || gid > UINT32_MAX)
    return false;
  try {
    *out = getGroupInfo(nullptr, static_cast<gid_t>(gid));
  } catch (const plat::Exception&) {
    return false;
  }
  if (isNumeric)
    *isNumeric = true;
  return true;
}

bool isUserInGroup(const char* user, const char* group) {
  UserInfo u;
  GroupInfo g;
  try {
    // The uid argument is ignored in a lookup by name.
    u = getUserInfo(true, user, Uid(0u));
    g = getGroupInfo(group, 0);
  } catch (const plat::Exception&) {
    return false;
  }
  if (u.pw.pw_gid == g.gr.gr_gid)
    return true;
  // gr_mem is a null-terminated list; a null list is skipped.
  for (char** m = g.gr.gr_mem; m && *m; ++m) {
    if (strcmp(*m, u.pw.pw_name) == 0)
      return true;
  }
  return membershipServiceSaysMember(u.pw, g.gr);
}

}  // namespace os
