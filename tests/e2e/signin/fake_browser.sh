#!/bin/sh
# The browser of the end-to-end stage. The Launch Services stand-in opens
# every URL by running its opener ("xdg-open <url>", found on the PATH) and
# waiting for it, so this script is laid in as "xdg-open" for the wizard. It
# follows the sign-in portal's redirect with curl, trusting the test CA, and
# hands the location (the application's own URI, carrying the state and the
# tickets) to "<exe> -uri -" on standard input, as the wizard's user (the
# user this runs as). It does that in the background and returns at once:
# the wizard waits for the opener, and the hand-off needs the wizard's loop.
#
# Environment (the wizard's, passed on to its opener):
#   TQ_FAKE_BROWSER_CA       the CA certificates curl trusts (required)
#   TQ_FAKE_BROWSER_RECORDS  where the records go (default /tmp/e2e/rec)
#   TQ_FAKE_BROWSER_EXE      the executable to hand over to (default: the
#                            program that started this one, the wizard)
#   TQ_FAKE_BROWSER_HOLD     a file: while it exists, the redirect is not
#                            followed (tests that stay on the waiting page)
# Records, appended to "<records>/browser.txt", with every query value
# shown as "<redacted>" (the state and the tickets are secrets):
#   "open uid=<uid> <url>", "refused <url>" (not the local portal),
#   "redirect <location>" or "no redirect status=<http status>",
#   "handoff status=<exit status of the hand-off>".
# Only https URLs on 127.0.0.1 are fetched; anything else is recorded and
# left alone. curl's own messages go to "<records>/browser.err".
url=$1
records=${TQ_FAKE_BROWSER_RECORDS:-/tmp/e2e/rec}
exe=${TQ_FAKE_BROWSER_EXE:-$(readlink "/proc/$PPID/exe")}

redact() {
  printf '%s' "$1" | sed -E 's/([?&;][^=&;#]*=)[^&;#]*/\1<redacted>/g'
}
record() {
  printf '%s\n' "$*" >> "$records/browser.txt"
}

record "open uid=$(id -u) $(redact "$url")"
case "$url" in
  https://127.0.0.1:*/*) ;;
  *) record "refused $(redact "$url")"; exit 0 ;;
esac
if [ -z "$TQ_FAKE_BROWSER_CA" ]; then
  record "no CA"
  exit 0
fi

(
  hold=${TQ_FAKE_BROWSER_HOLD:-}
  while [ -n "$hold" ] && [ -e "$hold" ]; do sleep 0.2; done
  # The headers only: the location never reaches a file or the command line.
  headers=$(curl -sS --cacert "$TQ_FAKE_BROWSER_CA" --max-time 60 -o /dev/null -D - "$url" \
            2>>"$records/browser.err")
  location=$(printf '%s\n' "$headers" | tr -d '\r' | sed -n 's/^[Ll]ocation: *//p' | head -n 1)
  status=$(printf '%s\n' "$headers" | sed -n '1s/^HTTP[^ ]* \([0-9]*\).*/\1/p')
  if [ -z "$location" ]; then
    record "no redirect status=${status:-none}"
    exit 0
  fi
  record "redirect $(redact "$location")"
  printf '%s\n' "$location" | "$exe" -uri - >/dev/null 2>>"$records/browser.err"
  record "handoff status=$?"
) </dev/null >/dev/null 2>&1 &
exit 0
