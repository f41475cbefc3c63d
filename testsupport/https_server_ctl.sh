#!/bin/sh
# Starts or stops the HTTPS file server of the end-to-end tests (CTest
# fixture): https_server_ctl.sh start|stop STATE_DIR
# start makes the test PKI (as the tests do), then runs https_server.py on
# 127.0.0.1 with the localhost certificate under the test intermediate,
# serving STATE_DIR/files with a 5 MiB random file "random5m.bin", and
# waits for STATE_DIR/port. The server ends by itself after 15 minutes.
set -eu
cmd=$1
state=$2
here=$(dirname "$(readlink -f "$0")")
case "$cmd" in
start)
  pki="$(dirname "$state")/testpki"
  flock "$pki.lock" sh "$here/make_test_pki.sh" "$pki"
  mkdir -p "$state"
  rm -f "$state/port" "$state/pid"
  python3 "$here/https_server.py" --dir "$state/files" --cert "$pki/leaf.crt" \
    --key "$pki/leaf.key" --chain "$pki/inter.crt" --make random5m.bin:5242880 \
    --port-file "$state/port" --pid-file "$state/pid" --lifetime 900 \
    > "$state/server.log" 2>&1 < /dev/null &
  i=0
  while [ ! -s "$state/port" ]; do
    i=$((i + 1))
    if [ $i -gt 300 ]; then
      echo "https server did not start" >&2
      cat "$state/server.log" >&2
      exit 1
    fi
    sleep 0.1
  done
  echo "https server on port $(cat "$state/port")"
  ;;
stop)
  if [ -s "$state/pid" ]; then
    kill "$(cat "$state/pid")" 2>/dev/null || true
    rm -f "$state/pid" "$state/port"
  fi
  ;;
*)
  echo "usage: $0 start|stop STATE_DIR" >&2
  exit 2
  ;;
esac
