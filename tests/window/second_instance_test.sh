#!/usr/bin/env bash
# Two programs on one DATA: the second start shows the first window and ends
# at once, writing nothing; where it cannot reach the first, it says so and
# ends; after the first is killed, the next start opens as usual whatever the
# lock file holds, and without a runtime folder the two still meet through a
# private folder of the user's.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=common.sh
. "$here/common.sh"

[ $# -eq 1 ] || fail "usage: $0 <path of brevalo>"
need_tools Xvfb xdotool xprop xwininfo cmp sha1sum

make_work_dir

# The socket's folder: the user's runtime folder, private to the test.
export XDG_RUNTIME_DIR="$WORK/xdg"
mkdir -m 700 "$XDG_RUNTIME_DIR"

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
[ -f "$D/brevalo.lock" ] && [ ! -s "$D/brevalo.lock" ] || fail "the lock file is not an empty file"
# The socket listens once the window has painted.
for _ in $(seq 1 50); do ls "$XDG_RUNTIME_DIR"/brevalo-* >/dev/null 2>&1 && break; sleep 0.1; done
ls "$XDG_RUNTIME_DIR"/brevalo-* >/dev/null 2>&1 || fail "no socket in the runtime folder"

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
rm -f "$XDG_RUNTIME_DIR"/brevalo-*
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

# ---- the first is killed; the lock went with it, and what the file holds
#      (here an old-style lock naming a live process) does not matter
kill -9 "$FIRST_PID"
wait "$FIRST_PID" 2>/dev/null || true
APP_PID=""
[ -e "$D/brevalo.lock" ] || fail "the killed program took its lock file along"
printf '1\nbrevalo\n%s\n' "$(uname -n)" >"$D/brevalo.lock"
cp "$D/brevalo.lock" "$WORK/lock"

# ---- no runtime folder: the socket goes to a folder of the user's in the
#      temporary folder, and a second start still reaches the first there
unset XDG_RUNTIME_DIR
export TMPDIR="$WORK/tmp"
mkdir "$TMPDIR"
start_program "$1"
wait_for_window
kill -0 "$APP_PID" 2>/dev/null || fail "the next start ended"
ok "the next start opened; the killed program's lock kept nobody out"
private="$TMPDIR/brevalo-$(id -u)"
[ -d "$private" ] && [ ! -L "$private" ] || fail "no private folder for the socket"
[ "$(stat -c '%a %u' "$private")" = "700 $(id -u)" ] || fail "the socket's folder is $(stat -c '%a %u' "$private")"
for _ in $(seq 1 50); do [ -S "$(ls "$private"/brevalo-* 2>/dev/null | head -n 1)" ] && break; sleep 0.1; done
for s in "$private"/brevalo-*; do [ -S "$s" ] || fail "no socket in $private"; done
ok "the socket is in a 0700 folder of the user's"
status=0
(cd "$WORK/run" && QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 timeout 20 "$prog") >"$WORK/fourth.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$WORK/fourth.log" >&2; fail "the second start ended with status $status"; }
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended"
[ "$(xdotool search --name '^Brevalo v\. 1\.4w$' | while read -r w; do xwininfo -id "$w" | grep -q IsViewable && echo "$w"; done | wc -l)" -eq 1 ] ||
    fail "more than one window is shown"
ok "a second start reached it there and ended"
cmp -s "$D/brevalo.lock" "$WORK/lock" || fail "the lock file was written"
ok "the lock file as it was"
xdotool mousemove --window "$WIN" 300 150 click 1
escape_ends_program
