#!/usr/bin/env bash
# Builds the benchmarks in release mode without sanitizers and runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
tq_install_packages

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTQ_SANITIZE=OFF \
      -DTQ_TESTS=OFF -DTQ_BENCH=ON
cmake --build build-bench
for b in build-bench/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
