#!/usr/bin/env bash
# Runs a command in a display of its own: a fresh Xvfb screen of 1024x768
# at 24 bits, on a display number the server picks itself (-displayfd), so
# that test programs run side by side. The server lives as long as the
# command; the command gets TQ_XVFB_TIMEOUT seconds (890, below the 900
# CTest gives a test program) and is killed after them, so that a hang ends
# with the server gone.
#
#   testsupport/xvfb_run.sh program [argument...]
#
# Listing a test program's tests (done as each program is built) opens no
# window and runs without a server.
set -u
for arg in "$@"; do
  if [ "$arg" = --gtest_list_tests ]; then
    exec "$@"
  fi
done
# In /tmp whatever TMPDIR says: GNUstep's daemons listen on sockets in the
# run's temporary folder (below), whose paths must stay short.
dir=$(mktemp -d /tmp/tq-xvfb.XXXXXX)
server=
# Daemons the command starts on demand (GNUstep's gdnc and gpbs) inherit
# the mark TQ_XVFB_RUN (set for the command below) and go with the run:
# nothing a test starts outlives it.
stop_marked() {
  local file pid
  for file in $(grep -lzxF "TQ_XVFB_RUN=$dir" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${file#/proc/}
    kill -9 "${pid%/environ}" 2>/dev/null
  done
}
cleanup() {
  stop_marked
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
     3>"$dir/display" >"$dir/log" 2>&1 &
server=$!
# The server writes its display number once it accepts clients.
for _ in $(seq 1 300); do
  if [ -s "$dir/display" ] && grep -q '^[0-9]' "$dir/display"; then
    break
  fi
  if ! kill -0 "$server" 2>/dev/null; then
    echo "xvfb_run: Xvfb failed to start:" >&2
    cat "$dir/log" >&2
    exit 1
  fi
  sleep 0.1
done
if ! grep -q '^[0-9]' "$dir/display"; then
  echo "xvfb_run: Xvfb gave no display number within 30 s" >&2
  exit 1
fi
DISPLAY=:$(head -n 1 "$dir/display")
export DISPLAY
export TQ_XVFB_RUN="$dir"
# GNUstep finds its daemons through files in the temporary folder: one of
# the run's own gives it daemons of its own, which no other run shares.
mkdir -p "$dir/tmp"
export TMPDIR="$dir/tmp" TEMP="$dir/tmp"
timeout -k 5 "${TQ_XVFB_TIMEOUT:-890}" "$@"
