#!/usr/bin/env bash
# Makes the README's pictures again: the window with a few groups and
# records, and with search results, on a private X server.
#   tools/screenshots.sh <path of brevalo>     (./run screenshots does it all)
# Writes docs/screenshot-groups.png and docs/screenshot-search.png.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
prog="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
for t in Xvfb xdotool xwininfo import iconv; do
    command -v "$t" >/dev/null || { echo "the tool '$t' is not installed" >&2; exit 1; }
done

work="$(mktemp -d)"
xvfb=""
app=""
trap '[ -n "$app" ] && kill "$app" 2>/dev/null; [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT

# ---- sample data, written as the program writes it (Windows-1250, CR LF)
mkdir -p "$work/run/DATA"
to1250() { iconv -f UTF-8 -t WINDOWS-1250; }
# A record line as the program builds it; padded in Windows-1250, one byte
# a letter.
record() {
    local key text
    key="$(printf '%s' "$1" | to1250)"
    text="$(printf '%s' "$2" | to1250)"
    LC_ALL=C printf ' %-15s - %s\r\n' "$key" "$text"
}
printf 'Práca\r\nDoma\r\nNákupy\r\nKontakty\r\n' | to1250 >"$work/run/DATA/ALIAS"
{
    record "porada" "pondelok 9:00, zasadačka na 2. poschodí"
    record "správa" "mesačná správa do piatku"
    record "server" "obnoviť certifikát do konca mesiaca"
    record "účtovníčka" "Ing. Kováčová, kl. 215"
    record "Žiadosť" "Úrad práce, Ďumbierska 14"
} >"$work/run/DATA/velpar1.txt"
{
    record "plyn" "odpočet v januári"
    record "záhrada" "orezať jablone vo februári"
} >"$work/run/DATA/velpar2.txt"
{
    record "chlieb" "celozrnný"
    record "mlieko" "2 litre"
    record "syr" "bryndza na halušky"
} >"$work/run/DATA/velpar3.txt"
{
    record "Ján Novák" "0905 123 456, Žilina"
    record "Štefánia Ďurová" "0911 654 321, Košice"
    record "Peter Kováč" "mlieko od suseda, Poprad"
} >"$work/run/DATA/velpar4.txt"
printf '1' >"$work/run/DATA/NASTAV1.ANO"
printf '0 0' >"$work/run/DATA/NASTAV.ANO"

for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    export DISPLAY=":$n"
    break
done
sleep 1
(cd "$work/run" && QT_QPA_PLATFORM=xcb exec "$prog") >/dev/null 2>&1 &
app=$!
win=""
for _ in $(seq 1 100); do
    for w in $(xdotool search --name '^Brevalo v\. 1\.4w$' 2>/dev/null); do
        xwininfo -id "$w" | grep -q IsViewable && win="$w"
    done
    [ -n "$win" ] && break
    sleep 0.1
done
[ -n "$win" ] || { echo "the window did not show" >&2; exit 1; }
xdotool windowfocus "$win" 2>/dev/null || true
sleep 0.5

# ---- groups and records: the first group shown, the key field focused
import -window "$win" "$here/docs/screenshot-groups.png"
echo "docs/screenshot-groups.png"

# ---- a search in every group ("ko" finds four lines, in three groups);
#      the strip opens while the mouse rests on the results
xdotool mousemove --window "$win" 300 202 click 1 # the edit line
LC_ALL=C.UTF-8 xdotool type --delay 60 "ko"
sleep 0.5
xdotool mousemove --window "$win" 300 235
# The strip's hint shows under the pointer and would blank the rows it
# covers in the picture; it goes away by itself after ten seconds.
sleep 11.5
import -window "$win" "$here/docs/screenshot-search.png"
echo "docs/screenshot-search.png"
