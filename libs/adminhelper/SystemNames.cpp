/*
 * Holds the built-in table of tool and place names and a pointer to the table in use, which
 * ScopedSystemNames redirects and then restores when it ends.
 */
#include "libs/adminhelper/SystemNames.h"

namespace tqSetup {

namespace {

const SystemNames builtIn = {
    "/usr/sbin/installer", "/usr/bin/hdiutil", "/bin/cp",        "/usr/bin/open",
    "/Applications",       "/Volumes/",        "/Library/Ploxa", "admin",
};

const SystemNames* current = &builtIn;

}  // namespace

const SystemNames& systemNames() {
  return *current;
}

// Saving the previous pointer lets scopes nest, as long as they end in reverse order.
ScopedSystemNames::ScopedSystemNames(const SystemNames& names) : previous_(current) {
  current = &names;
}

ScopedSystemNames::~ScopedSystemNames() {
  current = previous_;
}

}  // namespace tqSetup
