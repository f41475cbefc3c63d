#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing),
# configures, builds and runs every test under the sanitizers (the
# end-to-end roads also in German, Spanish, French and Portuguese: the
# tests labelled "languages"), builds the release tree as it ships, without
# sanitizers, with its benchmarks (compiled, not run), then runs every fuzz
# target for a short while (see tools/fuzz.sh). Each phase prints its time.
#
# The release tree leaves the test programs out: compiling them optimised
# cost more than twice the rest of that tree, and they run only in the
# sanitized tree. TQ_RELEASE_TESTS=ON compiles them there too.
#
# Every build goes through ccache (see CMakeLists.txt); the cache lives in
# ccache's own directory, outside the clone, so later clones on the same
# machine start warm.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh

declare -a tq_phase_lines=()
tq_t0=$SECONDS
# phase NAME COMMAND...: runs the command and records its time.
phase() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  "$@"
  local took=$(( SECONDS - start ))
  tq_phase_lines+=("$(printf '%-14s %5d s' "$name" "$took")")
  echo "== $name took ${took} s"
}
summary() {
  echo "== phase times"
  local line
  for line in "${tq_phase_lines[@]}"; do echo "   $line"; done
  echo "   $(printf '%-14s %5d s' total $(( SECONDS - tq_t0 )))"
}
trap summary EXIT

jobs=$(nproc)
# Most tests wait on sockets, children and timers: run more than one per core.
test_jobs=$(( jobs * 2 ))
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}

phase packages tq_install_packages
phase layers python3 tools/check_layers.py
phase debug-build bash -c 'cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTQ_SANITIZE=ON \
                           -DTQ_TEST_FEATURES_KEY=tests/TestFeaturesEnableKey >/dev/null &&
                           cmake --build build'
# A failed run ends with what the failed tests reported, where a log that
# keeps only its last lines still shows it.
phase tests bash -c "cd build && ctest --output-on-failure -j $test_jobs ||
                     { status=\$?; python3 ../tools/failed_tests.py . 150; exit \$status; }"
phase release-build bash -c "cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTQ_SANITIZE=OFF \
                             -DTQ_BENCH=ON -DTQ_TESTS=${TQ_RELEASE_TESTS:-OFF} >/dev/null &&
                             cmake --build build-release"
phase fuzz bash tools/fuzz.sh "${TQ_FUZZ_SECONDS:-auto}"
