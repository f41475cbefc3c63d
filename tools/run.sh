#!/usr/bin/env bash
# Shows the wizard at work on this machine: installs the Debian packages
# the build needs (only those missing), builds the executable and the
# end-to-end stage, and runs the install road and the sign-in road
# (tools/run_roads.sh) against the stand-ins: the HTTPS download server,
# the fake installer, disk image tool, opener and installed server, the
# hosted service and the browser. It prints each page with its texts and
# what the stand-ins saw, and exits 0 when every road ended as it should.
#
# The wizard chooses its user interface as it always does: GNUstep, with
# its real window, when DISPLAY is set and opens, headless otherwise;
# TQ_UI=headless or TQ_UI=gnustep decides instead.
#
# The wizard runs as root, but only inside a private mount namespace whose
# "/Applications", "/Library", "/Volumes", "/etc/ploxa", "/tmp" and tools
# are its own (tests/e2e/Stage.h); nothing on the machine changes.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh

echo "== packages"
tq_install_packages

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTQ_SANITIZE=ON \
      -DTQ_TEST_FEATURES_KEY=tests/TestFeaturesEnableKey >/dev/null
cmake --build build --target ploxaconnectsetup tq_private_root InstallRoad_test \
      SignInRoad_test e2e_fake_server

exec tools/run_roads.sh "$PWD/build"
