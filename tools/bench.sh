#!/usr/bin/env bash
# Builds the benchmarks in release mode without sanitizers and runs them:
# all of them, or those named (e.g. tools/bench.sh http_download
# https_download). The goal lines the benchmarks print are repeated at the
# end, together, with the machine's load before and after.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
tq_install_packages

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTQ_SANITIZE=OFF \
      -DTQ_TESTS=OFF -DTQ_BENCH=ON
cmake --build build-bench

benches=()
if [ $# -gt 0 ]; then
  for name in "$@"; do
    name=${name%_bench}
    if [ ! -x "build-bench/bench/${name}_bench" ]; then
      echo "no such benchmark: $name" >&2
      exit 2
    fi
    benches+=("build-bench/bench/${name}_bench")
  done
else
  for b in build-bench/bench/*_bench; do
    [ -x "$b" ] && benches+=("$b")
  done
fi

goals=$(mktemp)
output=$(mktemp)
trap 'rm -f "$goals" "$output"' EXIT
before=$(uptime)
for b in "${benches[@]}"; do
  echo "== $(basename "$b")"
  "$b" | tee "$output"
  sed -n "s|^ *goal: |$(basename "$b"): |p" "$output" >>"$goals"
done
if [ -s "$goals" ]; then
  echo "== goals"
  cat "$goals"
  echo "   load before: ${before##*load average: }; after: $(uptime | sed 's/.*load average: //')"
fi
