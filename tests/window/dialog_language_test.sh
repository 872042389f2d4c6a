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

one_group_data

start_xvfb
# Qt reads the language from the environment; the C library need not have
# the locale (nor does the shell, which would warn of it).
unset LC_ALL LC_MESSAGES
{ export LANG=sk_SK.UTF-8; } 2>/dev/null
start_program "$1"
wait_for_window
open_print_dialog "no print dialog titled 'Tlačiť'"
ok "the print dialog reads 'Tlačiť'"
[ -z "$(windows_named 'Print')" ] || fail "an English print dialog"
escape_closes_print_dialog
ok "Escape cancels the print dialog"
escape_ends_program
