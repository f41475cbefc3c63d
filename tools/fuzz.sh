#!/usr/bin/env bash
# Builds every libFuzzer target in fuzz/ with clang (in build-fuzz/, apart
# from the g++ test build; every component library is compiled there too)
# and runs each for the given number of seconds,
# as many at a time as there are cores. Any crash, leak, sanitizer report or time-out
# fails the run and prints the reproducer's path.
#
#   tools/fuzz.sh [seconds] [target...]      e.g. tools/fuzz.sh 600 base64
#
# Without seconds (or with "auto"), each target runs 20 s, shortened (to
# 5 s at least) so that the whole run takes about TQ_FUZZ_BUDGET seconds
# (240 by default) on this machine's cores: the test run stays short as
# targets are added.
#
# New inputs libFuzzer finds go to build-fuzz/work/<target>/corpus, never
# into the committed seed corpus in fuzz/corpus/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=auto
if [ $# -gt 0 ] && { [ "$1" = auto ] || [[ $1 =~ ^[0-9]+$ ]]; }; then
  seconds=$1
  shift
fi
. tools/packages.sh
tq_install_packages

build=${TQ_FUZZ_BUILD:-build-fuzz}
case $build in /*) ;; *) build=$build ;; esac
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTQ_SANITIZE=ON -DTQ_TESTS=OFF \
      -DTQ_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target fuzz_all

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for src in fuzz/*_fuzz.cpp; do
    name=$(basename "$src" _fuzz.cpp)
    targets+=("$name")
  done
fi

jobs=$(nproc)
if [ "$seconds" = auto ]; then
  budget=${TQ_FUZZ_BUDGET:-240}
  seconds=$(( budget * jobs / ${#targets[@]} ))
  [ "$seconds" -le 20 ] || seconds=20
  [ "$seconds" -ge 5 ] || seconds=5
fi

# Runs one target; its log, new inputs and any reproducer stay under
# $build/work/<name>/.
run_target() {
  local name=$1
  local exe=$build/fuzz/${name}_fuzz
  local work=$build/work/$name
  rm -rf "$work/artifacts"
  mkdir -p "$work/corpus" "$work/artifacts"
  local status=0
  # A single input running 10 s is a hang; a single allocation above
  # 256 MiB from inputs of a few kilobytes is unbounded. The outer time-out
  # catches a run that stops answering altogether.
  timeout -k 10 $(( seconds + 120 )) "$exe" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -malloc_limit_mb=256 -print_final_stats=1 \
      -artifact_prefix="$work/artifacts/" "$work/corpus" "$root/fuzz/corpus/$name" \
      >"$work/log" 2>&1 || status=$?
  echo "$status" >"$work/status"
}

echo "== fuzzing ${#targets[@]} targets for ${seconds} s each, $jobs at a time"
running=0
for name in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/${name}_fuzz" ]; then
    echo "no such fuzz target: $name" >&2
    exit 2
  fi
  run_target "$name" &
  running=$(( running + 1 ))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$(( running - 1 ))
  fi
done
wait || true

failed=0
for name in "${targets[@]}"; do
  work=$build/work/$name
  status=$(cat "$work/status" 2>/dev/null || echo 1)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
  if [ "$status" = 0 ]; then
    echo "ok   $name (${runs:-?} runs)"
    continue
  fi
  failed=1
  echo "FAIL $name (exit $status); log: $work/log"
  grep -E 'ERROR: |SUMMARY: |FUZZ_CHECK failed|==[0-9]+== ?(ERROR|WARNING)|runtime error:' "$work/log" | head -n 8 | sed 's/^/     /'
  found=0
  for r in "$work"/artifacts/*; do
    [ -e "$r" ] || continue
    found=1
    echo "     reproducer: $r"
    echo "     replay with: $build/fuzz/${name}_fuzz $r"
  done
  [ "$found" = 1 ] || echo "     (no reproducer written; see the log)"
done
if [ "$failed" != 0 ]; then
  echo "fuzzing found faults; keep each reproducer in fuzz/corpus/<target>/ once it is mended" >&2
  exit 1
fi
echo "== fuzzing passed"
