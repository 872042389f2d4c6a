#!/usr/bin/env bash
# Two programs on one DATA: the second start shows the first window and ends
# at once, writing nothing; where it cannot reach the first, it says so and
# ends; after the first is killed, its lock is taken over and the next start
# opens as usual.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=common.sh
. "$here/common.sh"

[ $# -eq 1 ] || fail "usage: $0 <path of brevalo>"
need_tools Xvfb xdotool xprop xwininfo cmp sha1sum

make_work_dir

D="$WORK/run/DATA"
mkdir -p "$D"
printf 'A\r\n' >"$D/ALIAS"
printf '1' >"$D/NASTAV1.ANO"
printf '0 0' >"$D/NASTAV.ANO"
printf ' a               - one\r\n' >"$D/velpar1.txt"
cp -a "$D" "$WORK/before"

start_xvfb
start_program "$1"
wait_for_window
FIRST_PID="$APP_PID"

# ---- the second start ends at once and leaves the files alone
prog="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
status=0
(cd "$WORK/run" && QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 timeout 20 "$prog") >"$WORK/second.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$WORK/second.log" >&2; fail "the second start ended with status $status"; }
ok "the second start ended at once with status 0"
kill -0 "$FIRST_PID" 2>/dev/null || fail "the first program ended"
[ "$(xdotool search --name '^Brevalo v\. 1\.4w$' | while read -r w; do xwininfo -id "$w" | grep -q IsViewable && echo "$w"; done | wc -l)" -eq 1 ] ||
    fail "more than one window is shown"
ok "one window, the first program's"
diff -r -x brevalo.lock "$D" "$WORK/before" >/dev/null || fail "the second start changed DATA"
ok "DATA as it was"

# ---- the first cannot be reached (its socket is gone): the second start
#      says so in a message and ends, still writing nothing
# Only this folder's socket (the user's number and the digest of the
# folder's path name it): other window tests run beside this one.
socket="brevalo-$(id -u)-$(printf '%s' "$(cd "$D" && pwd -P)" | sha1sum | cut -c1-16)"
[ -S "${TMPDIR:-/tmp}/$socket" ] || fail "no socket $socket of the first program"
rm -f "${TMPDIR:-/tmp}/$socket"
(cd "$WORK/run" && QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 exec "$prog") >"$WORK/third.log" 2>&1 &
THIRD_PID=$!
msg=""
for _ in $(seq 1 100); do
    for w in $(xdotool search --name '^Brevalo v\. 1\.4w$' 2>/dev/null); do
        [ "$w" = "$WIN" ] && continue
        xwininfo -id "$w" | grep -q IsViewable && msg="$w"
    done
    [ -n "$msg" ] && break
    sleep 0.1
done
[ -n "$msg" ] || fail "no message from the second start"
ok "the second start shows a message"
# Enter answers it; sent again until the box has taken it.
for _ in $(seq 1 50); do
    kill -0 "$THIRD_PID" 2>/dev/null || break
    xdotool windowfocus "$msg" 2>/dev/null || true
    xdotool key --window "$msg" Return 2>/dev/null || true
    sleep 0.2
done
kill -0 "$THIRD_PID" 2>/dev/null && fail "the second start did not end after its message"
wait "$THIRD_PID" || fail "the second start ended with an error"
ok "it ended after the message"
kill -0 "$FIRST_PID" 2>/dev/null || fail "the first program ended"
diff -r -x brevalo.lock "$D" "$WORK/before" >/dev/null || fail "the second start changed DATA"

# ---- the first is killed; its lock does not keep the next start out
kill -9 "$FIRST_PID"
wait "$FIRST_PID" 2>/dev/null || true
APP_PID=""
[ -e "$D/brevalo.lock" ] || fail "the killed program left no lock to take over"
start_program "$1"
wait_for_window
kill -0 "$APP_PID" 2>/dev/null || fail "the next start ended"
ok "the lock of the killed program was taken over"
xdotool mousemove --window "$WIN" 300 150 click 1
escape_ends_program
