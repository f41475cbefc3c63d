#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing),
# configures, builds and runs every test under the sanitizers, then runs
# every fuzz target for a short while (TQ_FUZZ_SECONDS each; by default up
# to 20 s each within a few minutes in all, see tools/fuzz.sh). The release
# build of the benchmarks is compiled too (not run), so that it cannot rot.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
tq_install_packages

python3 tools/check_layers.py
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTQ_SANITIZE=ON
cmake --build build
(cd build && ctest --output-on-failure -j "$(nproc)")
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTQ_SANITIZE=OFF \
      -DTQ_TESTS=OFF -DTQ_BENCH=ON
cmake --build build-bench
bash tools/fuzz.sh "${TQ_FUZZ_SECONDS:-auto}"
