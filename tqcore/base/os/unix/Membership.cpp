#include "tqcore/base/os/Membership.h"

#include <algorithm>
#include <vector>

namespace os {

// Asks getgrouplist for the user's groups, including the primary gid, growing the array over at
// most eight attempts. Reports whether the group's gid is among them, and gives false when the
// list never fits.
bool membershipServiceSaysMember(const struct passwd& user, const struct group& group) {
  int n = 32;
  std::vector<gid_t> groups;
  for (int attempt = 0; attempt < 8; ++attempt) {
    groups.resize(static_cast<size_t>(n));
    int asked = n;
    if (getgrouplist(user.pw_name, user.pw_gid, groups.data(), &n) >= 0) {
      groups.resize(static_cast<size_t>(n));
      return std::find(groups.begin(), groups.end(), group.gr_gid) != groups.end();
    }
    // When a failed call leaves n no larger than what was asked, doubling makes the next attempt
    // bigger.
    if (n <= asked)
      n = asked * 2;
  }
  return false;
}

}  // namespace os
