#!/usr/bin/env bash
# Kills the program with SIGKILL at random moments while it saves, N times,
# and checks after each kill that every file of DATA is its old or its new
# version, byte for byte, and that the program then starts.
#   kill_soak.sh <path of brevalo_soak_probe> N [SEED]
# Each round: a copy of DATA as it stands (before), the probe making one
# save of a kind chosen at random, killed part way; the program started
# again (it puts right what the kill left); the same save made whole on the
# copy (after). A group deletion must leave DATA all before or all after;
# any other save each file before or after.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 <brevalo_soak_probe> N [SEED]" >&2; exit 2; }
probe="$1"
kills="$2"
RANDOM="${3:-1}"
work="$(mktemp -d)"
# What the program keeps of DATA outside it stays with the run.
export XDG_STATE_HOME="$work/state"
trap 'rm -rf "$work"' EXIT

# ---- the starting files: four groups of 4,000 records (about 300 KB each,
#      so a write takes a while), a file to import
W="$work/w"
mkdir -p "$W/DATA" "$W/texty"
printf 'Prva\r\nDruha\r\nTretia\r\nStvrta\r\n' >"$W/DATA/ALIAS"
for g in 1 2 3 4; do
    awk -v g="$g" 'BEGIN { for (i = 0; i < 4000; i++) printf " %-15s - skupina %d, zaznam %d\r\n", "k" g "_" i, g, i }' \
        >"$W/DATA/velpar$g.txt"
done
awk 'BEGIN { for (i = 0; i < 500; i++) printf "riadok %d na import\r\n", i }' >"$W/texty/import.txt"
# The user's own copy of a file: nothing may take it for a leftover.
printf 'Prva\r\n' >"$W/DATA/ALIAS.zaloha"
printf '1' >"$W/DATA/NASTAV1.ANO"
printf '0 0' >"$W/DATA/NASTAV.ANO"
"$probe" "$W" 0 2>>"$work/log" || { echo "the program does not start on the first files" >&2; exit 1; }

same_dir() { diff -rq "$1" "$2" >/dev/null 2>&1; }
# The group files and ALIAS of the working copy are those of $1, byte for byte.
group_set_matches() {
    local ours theirs n
    ours="$(ls "$W/DATA" | grep -v '^NASTAV')"
    theirs="$(ls "$1/DATA" | grep -v '^NASTAV')"
    [ "$ours" = "$theirs" ] || return 1
    for n in $ours; do cmp -s "$W/DATA/$n" "$1/DATA/$n" || return 1; done
}
# File $1 of the working copy is its version before or after (absent counts).
before_or_after() {
    local now="$W/DATA/$1" version
    for version in "$work/before/DATA/$1" "$work/after/DATA/$1"; do
        [ ! -e "$now" ] && [ ! -e "$version" ] && return 0
        [ -e "$now" ] && [ -e "$version" ] && cmp -s "$now" "$version" && return 0
    done
    return 1
}
killed=0 checked=0 damaged=0 unchanged=0
for round in $(seq 1 "$kills"); do
    rm -rf "$work/before" "$work/after"
    cp -a "$W" "$work/before"
    seed=$((RANDOM * 32768 + RANDOM + 1))
    delay=$(((RANDOM * 32768 + RANDOM) % 40000)) # microseconds into the save
    status=0
    # In the background and waited for: the shell says nothing of the kill.
    "$probe" "$W" "$seed" "$delay" 2>>"$work/log" &
    wait $! 2>/dev/null || status=$?
    [ "$status" -eq 0 ] || [ "$status" -eq 137 ] || echo "round $round (seed $seed): the probe ended with $status" >&2
    [ "$status" -eq 137 ] && killed=$((killed + 1))
    # The program starts again and puts right what the kill left.
    if ! "$probe" "$W" 0 2>>"$work/log"; then
        echo "round $round (seed $seed, $delay us): the program did not start after the kill" >&2
        damaged=$((damaged + 1))
        cp -a "$work/before" "$work/w.restart" && rm -rf "$W" && mv "$work/w.restart" "$W"
        continue
    fi
    if [ ! -f "$W/DATA/ALIAS.zaloha" ]; then
        echo "round $round (seed $seed, $delay us): the user's ALIAS.zaloha is gone" >&2
        damaged=$((damaged + 1))
        printf 'Prva\r\n' >"$W/DATA/ALIAS.zaloha"
    fi
    if same_dir "$W/DATA" "$work/before/DATA"; then
        unchanged=$((unchanged + 1))
        checked=$((checked + $(ls "$W/DATA" | wc -l)))
        continue
    fi
    cp -a "$work/before" "$work/after"
    "$probe" "$work/after" "$seed" 2>>"$work/log" || true
    bad=""
    if [ $((seed % 9)) -eq 5 ]; then
        # A group deletion moves group files and writes ALIAS: those are all
        # before or all after; the settings, written next, each on its own.
        group_set_matches "$work/before" || group_set_matches "$work/after" ||
            bad=" the group files and ALIAS are neither all before nor all after the deletion"
        names="NASTAV.ANO NASTAV1.ANO"
    else
        names="$( (ls "$W/DATA" "$work/before/DATA" "$work/after/DATA") 2>/dev/null | grep -v ':$' | grep . | sort -u)"
    fi
    for name in $names; do
        checked=$((checked + 1))
        before_or_after "$name" || bad="$bad $name"
    done
    if [ -n "$bad" ]; then
        damaged=$((damaged + 1))
        echo "round $round (seed $seed, $delay us): damaged:$bad" >&2
        if [ -n "${SOAK_KEEP:-}" ]; then
            mkdir -p "$SOAK_KEEP/$round"
            cp -a "$work/before" "$work/after" "$SOAK_KEEP/$round/"
            cp -a "$W" "$SOAK_KEEP/$round/killed"
        fi
        # Go on from the after state, so one fault is counted once.
        rm -rf "$W" && cp -a "$work/after" "$W"
    fi
done
echo "kill soak: $kills rounds, $killed killed part way, $unchanged killed before the first write," \
    "$checked files checked, $damaged damaged"
[ "$damaged" -eq 0 ]
