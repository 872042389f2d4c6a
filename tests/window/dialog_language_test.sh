#!/usr/bin/env bash
# Qt's own dialogs speak the locale's language: under sk_SK the print dialog
# of "Tlačiť všetko" is titled "Tlačiť", not "Print". Escape cancels it,
# and the program goes on.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=common.sh
. "$here/common.sh"

[ $# -eq 1 ] || fail "usage: $0 <path of brevalo>"
need_tools Xvfb xdotool xwininfo

make_work_dir

D="$WORK/run/DATA"
mkdir -p "$D"
printf 'A\r\n' >"$D/ALIAS"
printf '1' >"$D/NASTAV1.ANO"
printf '0 0' >"$D/NASTAV.ANO"
printf 'r1\r\n' >"$D/velpar1.txt"

start_xvfb
# Qt reads the language from the environment; the C library need not have
# the locale (nor does the shell, which would warn of it).
unset LC_ALL LC_MESSAGES
{ export LANG=sk_SK.UTF-8; } 2>/dev/null
start_program "$1"
wait_for_window
# The windows named exactly $1 (compared whole, not as a pattern: the
# title's letters outside ASCII do not match in xdotool's patterns).
named() {
    local w
    for w in $(xdotool search --name . 2>/dev/null || true); do
        [ "$(xdotool getwindowname "$w" 2>/dev/null || true)" = "$1" ] && echo "$w"
    done
    return 0
}

focus_window
xdotool mousemove --window "$WIN" 546 198 click 1 # "Tlačiť všetko"
dialog=""
for _ in $(seq 1 100); do
    dialog="$(named 'Tlačiť' | head -n 1)"
    [ -n "$dialog" ] && break
    sleep 0.1
done
[ -n "$dialog" ] || fail "no print dialog titled 'Tlačiť'"
ok "the print dialog reads 'Tlačiť'"
[ -z "$(named 'Print')" ] || fail "an English print dialog"

xdotool windowfocus --sync "$dialog" 2>/dev/null || true
xdotool key Escape
for _ in $(seq 1 50); do
    [ -z "$(named 'Tlačiť')" ] && break
    sleep 0.1
done
[ -z "$(named 'Tlačiť')" ] || fail "Escape did not close the print dialog"
ok "Escape cancels the print dialog"
escape_ends_program
