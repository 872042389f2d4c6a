#!/usr/bin/env bash
# Printing is a module of its own on Linux: the program does not load Qt
# PrintSupport at start, `cmake --install` puts the module in the program's
# folder under lib, and the installed program, started elsewhere, finds it
# at its first print command ("Tlačiť všetko" opens the print dialog).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=common.sh
. "$here/common.sh"

[ $# -eq 1 ] || fail "usage: $0 <build directory>"
need_tools Xvfb xdotool xwininfo cmake readelf

make_work_dir

P="$WORK/prefix"
cmake --install "$1" --prefix "$P" >"$WORK/install.log" 2>&1 || { cat "$WORK/install.log" >&2; fail "cmake --install failed"; }
module="$(find "$P" -name 'libbrevalo_print.so' -path '*/brevalo/*')"
[ -n "$module" ] || fail "the printing module is not installed"
ok "the printing module is installed as ${module#"$P"/}"
if readelf -d "$P/bin/brevalo" | grep -q 'libQt6PrintSupport'; then
    fail "the program itself still needs Qt PrintSupport"
fi
readelf -d "$module" | grep -q 'libQt6PrintSupport' || fail "the module does not link Qt PrintSupport"
ok "Qt PrintSupport is the module's, not the program's"

one_group_data

start_xvfb
unset LC_ALL LC_MESSAGES
{ export LANG=sk_SK.UTF-8; } 2>/dev/null
start_program "$P/bin/brevalo"
wait_for_window
open_print_dialog "no print dialog from the installed program"
ok "the installed program opens the print dialog"
escape_closes_print_dialog
escape_ends_program
