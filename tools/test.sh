#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing),
# configures, builds and runs every test under the sanitizers, builds the
# release tree with its tests and benchmarks (compiled, not run, so that
# every build type stays green), then runs every fuzz target for a short
# while (see tools/fuzz.sh). Each phase prints its time.
#
# Most tests wait on sockets, children, timers and displays, so the release
# build and the fuzz targets' build run beside them, at the lowest CPU
# priority: they take the cores the tests leave idle, and a test that wants
# a core gets it first. Their output goes to build-logs/background.log and
# is printed once the tests are done; a failure there fails the run as one
# here would. The fuzz targets run last, alone: their hang check counts
# wall time, which a starved fuzzer would exceed.
#
# Every build goes through ccache (see CMakeLists.txt); the cache lives in
# ccache's own directory, outside the clone, so later clones on the same
# machine start warm.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh

export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
jobs=$(nproc)

# phase NAME COMMAND...: runs the command and records its time (in the file
# $tq_times, which the background part writes too).
phase() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  "$@"
  local took=$(( SECONDS - start ))
  printf '%-14s %5d s\n' "$name" "$took" >>"$tq_times"
  echo "== $name took ${took} s"
}

release_build() {
  cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTQ_BENCH=ON >/dev/null
  cmake --build build-release
}

# The part that runs beside the tests: tools/test.sh --background TIMES.
if [ "${1:-}" = --background ]; then
  tq_times=$2
  phase release-build release_build
  phase fuzz-build bash tools/fuzz.sh --build
  exit 0
fi

mkdir -p build-logs
tq_times=$PWD/build-logs/phase-times
: >"$tq_times"
tq_t0=$SECONDS
bg_pid=
finish() {
  local status=$?
  if [ -n "$bg_pid" ] && kill -0 "$bg_pid" 2>/dev/null; then
    # The tests failed or the run was stopped: nothing of the background
    # part outlives it.
    kill -TERM -- "-$bg_pid" 2>/dev/null || true
    wait "$bg_pid" 2>/dev/null || true
  fi
  echo "== phase times"
  sed 's/^/   /' "$tq_times"
  printf '   %-14s %5d s\n' total $(( SECONDS - tq_t0 ))
  exit "$status"
}
trap finish EXIT

phase packages tq_install_packages
phase layers python3 tools/check_layers.py
phase debug-build bash -c 'cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTQ_SANITIZE=ON \
                           -DTQ_TEST_FEATURES_KEY=tests/TestFeaturesEnableKey >/dev/null &&
                           cmake --build build'

echo "== the release build and the fuzz targets' build start beside the tests (build-logs/background.log)"
# A session of its own, so that the whole part can be stopped at once.
setsid nice -n 19 bash tools/test.sh --background "$tq_times" >build-logs/background.log 2>&1 &
bg_pid=$!

# Most tests wait: run more than one per core.
phase tests bash -c "cd build && ctest --output-on-failure -j $(( jobs * 2 ))"

echo "== waiting for the release build and the fuzz targets' build"
bg_status=0
wait "$bg_pid" || bg_status=$?
bg_pid=
cat build-logs/background.log
if [ "$bg_status" -ne 0 ]; then
  echo "== the release build or the fuzz targets' build failed (status $bg_status)" >&2
  exit "$bg_status"
fi

phase fuzz bash tools/fuzz.sh "${TQ_FUZZ_SECONDS:-auto}"
