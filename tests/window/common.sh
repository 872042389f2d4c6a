# shellcheck shell=bash
# Shared by the window tests: a private Xvfb, the program started in an empty
# directory, waiting for its window, and the Escape ending. Sourced, not run.

CAPTION='Brevalo v. 1.4w'

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

ok() {
    echo "ok: $*"
}

need_tools() {
    local t
    for t in "$@"; do
        command -v "$t" >/dev/null 2>&1 || fail "the tool '$t' is not installed"
    done
}

XVFB_PID=""
APP_PID=""
WORK=""
WIN=""

cleanup() {
    local rc=$?
    if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then
        kill "$APP_PID" 2>/dev/null || true
        wait "$APP_PID" 2>/dev/null || true
    fi
    if [ -n "$XVFB_PID" ] && kill -0 "$XVFB_PID" 2>/dev/null; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
    if [ -n "$WORK" ] && [ -d "$WORK" ]; then
        # Keep the program's output when something went wrong.
        if [ "$rc" -ne 0 ] && [ -s "$WORK/program.log" ]; then
            echo "---- program output ----" >&2
            cat "$WORK/program.log" >&2
        fi
        rm -rf "$WORK"
    fi
    exit "$rc"
}

# A fresh working folder in WORK, removed (with the program and Xvfb ended)
# when the test ends.
make_work_dir() {
    WORK="$(mktemp -d)"
    # What the program keeps of DATA outside it stays with the test.
    export XDG_STATE_HOME="$WORK/state"
    trap cleanup EXIT
    trap 'exit 130' INT TERM
}

# Starts Xvfb on the first display number that is free; exports DISPLAY.
start_xvfb() {
    local n
    for n in $(seq 90 140); do
        [ -e "/tmp/.X11-unix/X$n" ] && continue
        [ -e "/tmp/.X$n-lock" ] && continue
        # -noreset: a keymap loaded before the program connects must survive
        # the loader's disconnect.
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$WORK/xvfb.log" 2>&1 &
        XVFB_PID=$!
        local _
        for _ in $(seq 1 100); do
            if ! kill -0 "$XVFB_PID" 2>/dev/null; then
                # Lost a race for this number to someone else; try the next.
                wait "$XVFB_PID" 2>/dev/null || true
                XVFB_PID=""
                break
            fi
            # Ours only when the lock names our server: a test started at the
            # same moment may have taken this number first.
            if [ -e "/tmp/.X11-unix/X$n" ] &&
                [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$XVFB_PID" ] &&
                DISPLAY=":$n" xprop -root >/dev/null 2>&1; then
                export DISPLAY=":$n"
                ok "Xvfb runs on $DISPLAY"
                return 0
            fi
            sleep 0.1
        done
        if [ -n "$XVFB_PID" ]; then
            kill "$XVFB_PID" 2>/dev/null || true
            wait "$XVFB_PID" 2>/dev/null || true
            XVFB_PID=""
        fi
    done
    fail "no free display among :90..:140 for Xvfb"
}

# Puts every Slovak letter with a diacritic on spare keys (F13..F24, I120),
# both cases, before the program reads the keymap. Without this xdotool
# remaps one key per letter on the fly, racing the program's keymap reload
# and turning some capitals into small letters.
load_slovak_keys() {
    cat >"$WORK/sk.xkb" <<'XKB'
xkb_keymap {
    xkb_keycodes { include "evdev+aliases(qwerty)" };
    xkb_types    { include "complete" };
    xkb_compat   { include "complete" };
    xkb_symbols  {
        include "pc+us+inet(evdev)"
        replace key <FK13> { type = "TWO_LEVEL", [ lcaron,      Lcaron      ] };
        replace key <FK14> { type = "TWO_LEVEL", [ scaron,      Scaron      ] };
        replace key <FK15> { type = "TWO_LEVEL", [ ccaron,      Ccaron      ] };
        replace key <FK16> { type = "TWO_LEVEL", [ tcaron,      Tcaron      ] };
        replace key <FK17> { type = "TWO_LEVEL", [ zcaron,      Zcaron      ] };
        replace key <FK18> { type = "TWO_LEVEL", [ yacute,      Yacute      ] };
        replace key <FK19> { type = "TWO_LEVEL", [ aacute,      Aacute      ] };
        replace key <FK20> { type = "TWO_LEVEL", [ iacute,      Iacute      ] };
        replace key <FK21> { type = "TWO_LEVEL", [ eacute,      Eacute      ] };
        replace key <FK22> { type = "TWO_LEVEL", [ uacute,      Uacute      ] };
        replace key <FK23> { type = "TWO_LEVEL", [ adiaeresis,  Adiaeresis  ] };
        replace key <FK24> { type = "TWO_LEVEL", [ ocircumflex, Ocircumflex ] };
        replace key <I120> { type = "TWO_LEVEL", [ ncaron,      Ncaron      ] };
    };
    xkb_geometry { include "pc(pc105)" };
};
XKB
    xkbcomp -w 0 "$WORK/sk.xkb" "$DISPLAY" >"$WORK/xkbcomp.log" 2>&1 ||
        { cat "$WORK/xkbcomp.log" >&2; fail "could not load the keymap with Slovak letters"; }
    xkbcomp -xkb "$DISPLAY" "$WORK/now.xkb" >/dev/null 2>&1 || fail "could not read the keymap back"
    grep -q 'Ncaron' "$WORK/now.xkb" || fail "the keymap with Slovak letters did not take"
    ok "keymap with Slovak letters loaded"
}

# Starts the program ($1) in $WORK/run (created empty unless the test made it).
start_program() {
    local prog="$1"
    [ -x "$prog" ] || fail "program '$prog' is not an executable file"
    prog="$(cd "$(dirname "$prog")" && pwd)/$(basename "$prog")"
    mkdir -p "$WORK/run"
    (
        cd "$WORK/run" || exit 1
        unset QT_QPA_PLATFORM QT_QPA_PLATFORM_PLUGIN_PATH QT_QPA_OFFSCREEN_NO_GLX
        export QT_QPA_PLATFORM=xcb
        # Leaks are the other tests' business; a real ASan error still aborts.
        export ASAN_OPTIONS=detect_leaks=0
        # No session bus to start (see ./run test).
        export DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent/brevalo-test-bus}"
        exec "$prog"
    ) >"$WORK/program.log" 2>&1 &
    APP_PID=$!
}

# Waits up to ~20 s for the main window; sets WIN.
wait_for_window() {
    local _ ids
    for _ in $(seq 1 200); do
        kill -0 "$APP_PID" 2>/dev/null || fail "the program ended before showing its window"
        ids="$(xdotool search --name "^Brevalo v\\. 1\\.4w\$" 2>/dev/null || true)"
        if [ -n "$ids" ]; then
            WIN="$(echo "$ids" | head -n 1)"
            # Mapped and drawable, not merely created.
            if xwininfo -id "$WIN" 2>/dev/null | grep -q 'Map State: IsViewable'; then
                ok "window $WIN '$CAPTION' is shown"
                return 0
            fi
        fi
        sleep 0.1
    done
    # What the program said meanwhile, and where it is.
    [ -s "$WORK/program.log" ] && sed 's/^/program: /' "$WORK/program.log" | tail -n 20 >&2
    command -v gdb >/dev/null &&
        timeout 20 gdb -p "$APP_PID" -batch -ex 'thread apply all bt 8' 2>/dev/null | grep -E '^(Thread|#)' | head -n 60 >&2
    fail "no window named '$CAPTION' within 20 s"
}

# Waits up to $1 tenths of a second for the program to end; 0 when it did.
wait_exit() {
    local _
    for _ in $(seq 1 "$1"); do
        kill -0 "$APP_PID" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

# The program ends within 10 s with status 0, after what $1 names.
expect_end() {
    wait_exit 100 || fail "the program still runs after $1"
    local status=0
    wait "$APP_PID" || status=$?
    APP_PID=""
    [ "$status" -eq 0 ] || fail "the program ended with status $status after $1"
    ok "$1 ended the program with status 0"
}

# One Escape ends the program (the focus must not be in the edit line).
escape_ends_program() {
    focus_window
    xdotool key Escape
    expect_end "Escape"
}

# DATA in the work directory with one group "A" of one record.
one_group_data() {
    local d="$WORK/run/DATA"
    mkdir -p "$d"
    printf 'A\r\n' >"$d/ALIAS"
    printf '1' >"$d/NASTAV1.ANO"
    printf '0 0' >"$d/NASTAV.ANO"
    printf 'r1\r\n' >"$d/velpar1.txt"
}

# The windows named exactly $1 (compared whole, not as a pattern: the
# title's letters outside ASCII do not match in xdotool's patterns).
windows_named() {
    local w
    for w in $(xdotool search --name . 2>/dev/null || true); do
        [ "$(xdotool getwindowname "$w" 2>/dev/null || true)" = "$1" ] && echo "$w"
    done
    return 0
}

# "Tlačiť všetko" clicked: sets DIALOG to the print dialog ("Tlačiť"), or
# fails saying $1.
open_print_dialog() {
    focus_window
    xdotool mousemove --window "$WIN" 546 198 click 1 # "Tlačiť všetko"
    DIALOG=""
    for _ in $(seq 1 100); do
        DIALOG="$(windows_named 'Tlačiť' | head -n 1)"
        [ -n "$DIALOG" ] && return 0
        sleep 0.1
    done
    fail "$1"
}

# Escape in the print dialog closes it.
escape_closes_print_dialog() {
    xdotool windowfocus --sync "$DIALOG" 2>/dev/null || true
    xdotool key Escape
    for _ in $(seq 1 50); do
        [ -z "$(windows_named 'Tlačiť')" ] && return 0
        sleep 0.1
    done
    fail "Escape did not close the print dialog"
}

# Gives the keyboard focus to the window (no window manager here).
focus_window() {
    xdotool windowfocus --sync "$WIN" 2>/dev/null || xdotool windowfocus "$WIN" || true
}

# Compares file $1 with the bytes in file $2; $3 names the check.
expect_bytes() {
    local got="$1" want="$2" what="$3"
    [ -f "$got" ] || fail "$what: ${got#"$WORK"/run/} does not exist"
    if ! cmp -s "$got" "$want"; then
        echo "expected: $(xxd -p "$want" | tr -d '\n')" >&2
        echo "got:      $(xxd -p "$got" | tr -d '\n')" >&2
        fail "$what: ${got#"$WORK"/run/} has other bytes"
    fi
    ok "$what: ${got#"$WORK"/run/} = $(xxd -p "$want" | tr -d '\n')"
}

# Waits up to 5 s for file $1 to hold the bytes of file $2, then compares
# them as expect_bytes does; $3 names the check.
wait_for_bytes() {
    local _
    for _ in $(seq 1 50); do
        cmp -s "$1" "$2" 2>/dev/null && break
        sleep 0.1
    done
    expect_bytes "$1" "$2" "$3"
}

# Types text $1 (UTF-8) where the focus is.
type_text() {
    # xdotool reads the text in the locale's encoding; a minimal system has
    # no locale set, and C.UTF-8 comes with the C library.
    LC_ALL=C.UTF-8 xdotool type --delay 40 "$1"
}

# Waits up to 5 s until command $1 prints $2; fails naming $3 otherwise.
wait_until_prints() {
    local _
    for _ in $(seq 1 100); do
        [ "$($1)" = "$2" ] && break
        sleep 0.05
    done
    [ "$($1)" = "$2" ] || fail "$3: '$($1)', not '$2'"
    ok "$3: '$2'"
}
