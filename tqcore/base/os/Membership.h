// The system's group-membership service behind os::isUserInGroup; one
// implementation per platform (unix/Membership.cpp here).
#pragma once

#include <grp.h>
#include <pwd.h>

namespace os {

// True when the service counts the user as a member of the group (also
// through supplementary groups); false when it says no or fails.
bool membershipServiceSaysMember(const struct passwd& user, const struct group& group);

}  // namespace os
