#!/usr/bin/env bash
# The roads of tools/run.sh on a built tree: the install road and the
# sign-in road, one after the other, in one private mount namespace, each
# page printed as it shows. The wizard gets the caller's DISPLAY,
# XAUTHORITY and TQ_UI and chooses its user interface itself (its log line
# "User interface: ..." is printed); the stage reaches the caller's display
# from inside the namespace through X's abstract socket and a copy of the
# authority file, and where that fails, says so and shows the wizard on an
# Xvfb of its own inside instead.
#
#   tools/run_roads.sh <build folder>
#
# The namespace takes root: started as root it runs under `unshare
# --mount`, else in a user namespace that maps the caller to root, else
# through sudo. Where none of these is possible it stops; it never runs the
# roads outside a namespace.
set -euo pipefail
build=$1

# Each road runs even when the one before failed; any failure fails the run.
roads='failed=0
for road; do
  echo "== ${road##*/}"
  env TQ_E2E_SHOW=1 TQ_E2E_REQUIRED=1 TQ_E2E_UI=caller "$road" --gtest_color=no || failed=1
done
exit $failed'
stage=(bash -c "$roads" roads "$build/tests/e2e/InstallRoad_test"
       "$build/tests/e2e/signin/SignInRoad_test")

case "${TQ_UI:-}" in
  headless) echo "== the install road and the sign-in road (TQ_UI=headless)" ;;
  *) echo "== the install road and the sign-in road (DISPLAY=${DISPLAY:-unset}${TQ_UI:+, TQ_UI=$TQ_UI})" ;;
esac
if [ "$(id -u)" -eq 0 ]; then
  exec unshare --mount --propagation private -- "${stage[@]}"
elif unshare --user --map-root-user --mount -- true 2>/dev/null; then
  exec unshare --user --map-root-user --mount --propagation private -- "${stage[@]}"
elif command -v sudo >/dev/null; then
  echo "(user namespaces are off here: running as root through sudo)"
  # sudo keeps little of the environment: the display's settings go along.
  display=()
  [ -n "${DISPLAY:-}" ] && display+=("DISPLAY=$DISPLAY" "XAUTHORITY=${XAUTHORITY:-$HOME/.Xauthority}")
  [ -n "${TQ_UI:-}" ] && display+=("TQ_UI=$TQ_UI")
  exec sudo -- env "${display[@]}" unshare --mount --propagation private -- "${stage[@]}"
else
  echo "run_roads.sh: the stage needs root, a user namespace or sudo; none is available" >&2
  exit 1
fi
