#!/usr/bin/env bash
# Shows the wizard at work on this machine: installs the Debian packages
# the build needs (only those missing), builds the executable and the
# end-to-end stage, and runs the install road and the sign-in road on the
# headless back-end against the stand-ins: the HTTPS download server, the
# fake installer, disk image tool, opener and installed server, the hosted
# service and the browser. It prints each page with its texts and what the
# stand-ins saw, and exits 0 when every road ended as it should.
#
# The wizard runs as root, but only inside a private mount namespace whose
# "/Applications", "/Library", "/Volumes", "/etc/ploxa", "/tmp" and tools
# are its own (tests/e2e/Stage.h); nothing on the machine changes. That
# takes root: started as root it runs under `unshare --mount`, else in a
# user namespace that maps the caller to root, else through sudo. Where
# none of these is possible it stops; it never runs the road outside a
# namespace.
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

# Both roads, one after the other, in the one namespace made below.
roads='for road; do
  echo "== ${road##*/}"
  env TQ_E2E_SHOW=1 TQ_E2E_REQUIRED=1 "$road" --gtest_color=no || exit 1
done'
stage=(bash -c "$roads" roads "$PWD/build/tests/e2e/InstallRoad_test"
       "$PWD/build/tests/e2e/signin/SignInRoad_test")

echo "== the install road and the sign-in road"
if [ "$(id -u)" -eq 0 ]; then
  exec unshare --mount --propagation private -- "${stage[@]}"
elif unshare --user --map-root-user --mount -- true 2>/dev/null; then
  exec unshare --user --map-root-user --mount --propagation private -- "${stage[@]}"
elif command -v sudo >/dev/null; then
  echo "(user namespaces are off here: running as root through sudo)"
  exec sudo -- unshare --mount --propagation private -- "${stage[@]}"
else
  echo "run.sh: the stage needs root, a user namespace or sudo; none is available" >&2
  exit 1
fi
