#!/usr/bin/env bash
# The installed program: `cmake --install` into a temporary prefix puts the
# program, its launcher, the desktop entry, the metainfo and the icons in
# place; both validators accept the entry and the metainfo; the launcher
# started with a fresh home keeps DATA in the user's data folder.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=common.sh
. "$here/common.sh"

[ $# -eq 1 ] || fail "usage: $0 <build directory>"
need_tools Xvfb xdotool xprop xwininfo od cmake desktop-file-validate appstreamcli

make_work_dir

P="$WORK/prefix"
cmake --install "$1" --prefix "$P" >"$WORK/install.log" 2>&1 || { cat "$WORK/install.log" >&2; fail "cmake --install failed"; }
ok "installed into a temporary prefix"

ID=sk.qel.Brevalo
for f in bin/brevalo bin/brevalo-launcher share/applications/$ID.desktop share/metainfo/$ID.metainfo.xml \
    share/icons/hicolor/scalable/apps/$ID.svg; do
    [ -f "$P/$f" ] || fail "$f is not installed"
done
[ -x "$P/bin/brevalo" ] && [ -x "$P/bin/brevalo-launcher" ] || fail "the program or its launcher cannot be run"
# Each PNG is as large as its folder says: width and height from its header.
for s in 16 32 48 64 128 256; do
    png="$P/share/icons/hicolor/${s}x${s}/apps/$ID.png"
    [ -f "$png" ] || fail "no ${s}x${s} icon"
    size="$(od -An -tu1 -j16 -N8 "$png" | awk '{print ($1*16777216+$2*65536+$3*256+$4) "x" ($5*16777216+$6*65536+$7*256+$8)}')"
    [ "$size" = "${s}x${s}" ] || fail "the ${s}x${s} icon is $size"
done
ok "program, launcher, desktop entry, metainfo and icons 16 to 256 and scalable are in place"

desktop-file-validate "$P/share/applications/$ID.desktop" >"$WORK/dfv.log" 2>&1 ||
    { cat "$WORK/dfv.log" >&2; fail "desktop-file-validate refused the desktop entry"; }
grep -q '^Exec=brevalo-launcher$' "$P/share/applications/$ID.desktop" || fail "the entry does not start the launcher"
grep -q "^Icon=$ID\$" "$P/share/applications/$ID.desktop" || fail "the entry names another icon"
ok "desktop-file-validate accepts the desktop entry"
appstreamcli validate --no-net "$P/share/metainfo/$ID.metainfo.xml" >"$WORK/as.log" 2>&1 ||
    { cat "$WORK/as.log" >&2; fail "appstreamcli refused the metainfo"; }
ok "appstreamcli accepts the metainfo"

start_xvfb

# Starts the installed launcher from an unrelated folder with the given
# environment (env arguments).
start_launcher() {
    mkdir -p "$WORK/elsewhere"
    (
        cd "$WORK/elsewhere" || exit 1
        unset QT_QPA_PLATFORM QT_QPA_PLATFORM_PLUGIN_PATH QT_QPA_OFFSCREEN_NO_GLX XDG_DATA_HOME
        export QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0
        exec env "$@" "$P/bin/brevalo-launcher"
    ) >"$WORK/program.log" 2>&1 &
    APP_PID=$!
}
# Waits for the first start's files in folder $1, then ends the program.
expect_data_in() {
    wait_for_window
    local _
    for _ in $(seq 1 50); do
        [ -f "$1/DATA/ALIAS" ] && [ -f "$1/DATA/velpar1.txt" ] && break
        sleep 0.1
    done
    [ -f "$1/DATA/ALIAS" ] || fail "no DATA/ALIAS in ${1#"$WORK"/}"
    [ ! -e "$WORK/elsewhere/DATA" ] || fail "DATA was made in the folder the launcher was started from"
    ok "DATA lives in ${1#"$WORK"/}"
    xdotool mousemove --window "$WIN" 300 150 click 1
    escape_ends_program
}

# ---- a fresh home: the default data folder, created on the first start
start_launcher HOME="$WORK/home"
expect_data_in "$WORK/home/.local/share/brevalo"

# ---- XDG_DATA_HOME names the data folder's parent
start_launcher HOME="$WORK/home" XDG_DATA_HOME="$WORK/xdg"
expect_data_in "$WORK/xdg/brevalo"
