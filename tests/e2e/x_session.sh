#!/bin/sh
# The display of the end-to-end stage on GNUstep: run inside the stage's
# private mount namespace, after its tmpfs mounts, so that the X socket
# file lies in the namespace's own "/tmp". Starts an Xvfb (screen
# 1280x800x24, a display number it picks itself) that only holders of a
# fresh cookie may use, gives the cookie to the wizard's user in an
# authority file of its own, then becomes the program with DISPLAY and
# XAUTHORITY set. The server dies with the program (its parent-death
# signal); the stage kills whatever else is left in the namespace.
#
#   x_session.sh <authority file> <owner uid:gid> <program> [argument...]
#
# The stage reads "/tmp/e2e/x/display" (the display number) and uses
# "/tmp/e2e/x/test.auth" (its own copy of the cookie) from outside.
set -eu
auth=$1
owner=$2
shift 2
x=/tmp/e2e/x
mkdir -p "$x"
chmod 0700 "$x"
# The authority files are private; the program gets the caller's mask.
mask=$(umask)
umask 077

# The cookie goes to xauth on standard input, never on a command line.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
# The server reads every entry of its file, whatever display it names.
# (xauth warns about a file it is to make: quiet.)
echo "add :0 MIT-MAGIC-COOKIE-1 $cookie" | xauth -q -f "$x/server.auth" source - 2>/dev/null

setpriv --pdeathsig KILL -- Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp \
  -auth "$x/server.auth" -noreset 3>"$x/display.new" >"$x/xvfb.log" 2>&1 &
server=$!
tries=0
until grep -q '^[0-9]' "$x/display.new" 2>/dev/null; do
  if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 600 ]; then
    echo "x_session: Xvfb did not start" >&2
    cat "$x/xvfb.log" >&2
    exit 1
  fi
  tries=$((tries + 1))
  sleep 0.05
done
display=:$(head -n 1 "$x/display.new")

echo "add $display MIT-MAGIC-COOKIE-1 $cookie" | xauth -q -f "$x/test.auth" source - 2>/dev/null
rm -f "$auth"
echo "add $display MIT-MAGIC-COOKIE-1 $cookie" | xauth -q -f "$auth" source - 2>/dev/null
chown "$owner" "$auth"
chmod 0600 "$auth"
rm -f "$auth-c" "$auth-l" "$auth-n"
mv "$x/display.new" "$x/display"

umask "$mask"
DISPLAY=$display
XAUTHORITY=$auth
export DISPLAY XAUTHORITY
exec "$@"
