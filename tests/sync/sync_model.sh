# shellcheck shell=bash
# What the two sides of the sync test should hold, the program run on a
# side as that side's machine, and the check of both sides against it.
# Sourced after sync_pair.sh, not run. Needs WORK and PROBE.
#   model_init WORK                 the starting files of A and B, and the model
#   probe SIDE OPERATION...         one run of the probe on side A or B
#   probe_bg SIDE OPERATION...      the same in the background; await_probes
#   expect_add GROUP KEY TEXT, expect_line GROUP LINE, expect_remove GROUP LINE,
#   expect_delete_group NAME, expect_new_group NAME
#   check_sides                     sets CHECK_WHY (empty: all well) and the
#                                   figures LOST MISFILED UNEXPECTED CONFLICTS
# The model keeps UTF-8 lines; DATA holds Windows-1250 with CR LF.

MODEL=""
PROBE_PIDS=()
PROBE_WHAT=()

# A record as the program stores it: the key padded to 15, then the text.
record_line() {
    printf ' %-15s - %s' "$1" "$2"
}

# UTF-8 lines on stdin to Windows-1250 with CR LF.
to_data() {
    sed 's/$/\r/' | iconv -f UTF-8 -t CP1250
}

# A file of DATA as UTF-8 lines without CR (nothing for a missing file).
from_data() {
    [ -f "$1" ] || return 0
    iconv -f CP1250 -t UTF-8 <"$1" | tr -d '\r'
}

# The model at the start: three groups of a few records with accents.
model_start() {
    rm -rf "$MODEL" && mkdir -p "$MODEL/lines"
    : >"$MODEL/gone"
    printf '%s\n' "Práca" "Domov" "Nákupy" >"$MODEL/groups"
    {
        record_line prac1 "porada o štvrtej"
        echo
        record_line prac2 "zavolať účtovníčke"
        echo
        record_line prac3 "správa do piatku"
        echo
    } >"$MODEL/lines/Práca"
    {
        record_line dom1 "vymeniť žiarovku"
        echo
        record_line dom2 "zaplatiť nájom"
        echo
        record_line dom3 "kvety poliať"
        echo
        record_line dom4 "Ďurkovi zablahoželať"
        echo
    } >"$MODEL/lines/Domov"
    {
        record_line nak1 "chlieb, mlieko"
        echo
        record_line nak2 "šošovica"
        echo
    } >"$MODEL/lines/Nákupy"
}

# DATA of directory $1 as the model has it, with its option files.
write_model_data() {
    local data="$1" i=0 name
    mkdir -p "$data"
    to_data <"$MODEL/groups" >"$data/ALIAS"
    while IFS= read -r name; do
        i=$((i + 1))
        to_data <"$MODEL/lines/$name" >"$data/velpar$i.txt"
    done <"$MODEL/groups"
    printf '0 0' >"$data/NASTAV.ANO"
    printf '1' >"$data/NASTAV1.ANO"
}

model_init() {
    local side
    MODEL="$1/model"
    model_start
    for side in A B; do
        mkdir -p "$1/$side/home" "$1/$side/state" "$1/$side/cache" "$1/$side/config" "$1/$side/share"
        mkdir -m 700 "$1/$side/runtime"
        write_model_data "$1/$side/DATA"
        # Syncthing's ignore file, its own on each side; nothing of DATA is ignored.
        printf '(?d).DS_Store\n' >"$1/$side/DATA/.stignore"
    done
}

# The probe on side $1 as that side's machine: its own home, state, cache
# and runtime folders. Its output goes to $WORK/$1.log; a refused start is
# noted in $WORK/refused.
probe() {
    local side="$1" status=0 from
    shift
    echo "== $*" >>"$WORK/$side.log"
    from=$(($(wc -c <"$WORK/$side.log") + 1))
    # Waited for in the background: the shell says nothing of a kill.
    HOME="$WORK/$side/home" XDG_STATE_HOME="$WORK/$side/state" XDG_CACHE_HOME="$WORK/$side/cache" \
        XDG_CONFIG_HOME="$WORK/$side/config" XDG_DATA_HOME="$WORK/$side/share" XDG_RUNTIME_DIR="$WORK/$side/runtime" SYNC_TRACE="$WORK/$side.trace" \
        "$PROBE" "$WORK/$side" "$@" >>"$WORK/$side.log" 2>&1 &
    wait $! 2>/dev/null || status=$?
    [ "$status" -eq 0 ] || echo "== status $status" >>"$WORK/$side.log"
    if [ "$status" -eq 3 ] || tail -c +"$from" "$WORK/$side.log" | grep -q 'už beží'; then
        echo "$side: $*" >>"$WORK/refused"
    fi
    return "$status"
}

# The programs on both sides look at DATA again, as running ones do about
# once a second (one after the other: their looks seldom fall in the same
# moment), Syncthing settling after each; twice, so that what waits a few
# seconds to be put right is, and again while a conflict copy is left (a
# copy of the other computer's version waits a few seconds for that
# computer to merge it), six rounds at most. Fails, saying why in
# SCENARIO_WHY, when a probe or Syncthing did not end well.
both_look() {
    local round side
    for round in 1 2 3 4 5 6; do
        for side in A B; do
            if ! probe "$side" start; then
                # shellcheck disable=SC2034 # read by the caller
                SCENARIO_WHY="the start on $side failed"
                return 1
            fi
            if ! wait_settled 2>>"$WORK/pair.log"; then
                # shellcheck disable=SC2034 # read by the caller
                SCENARIO_WHY="Syncthing did not settle after the starts"
                return 1
            fi
        done
        [ "$round" -lt 2 ] || [ -n "$(find "$WORK/A/DATA" "$WORK/B/DATA" -name '*.sync-conflict-*' ! -name '.syncthing.*' | head -n 1)" ] || return 0
    done
    return 0
}

probe_bg() {
    probe "$@" &
    PROBE_PIDS+=($!)
    PROBE_WHAT+=("$*")
}

# Waits for the probes started by probe_bg; fails, saying why in
# SCENARIO_WHY, when one did not end with 0.
await_probes() {
    local i status bad=""
    for i in "${!PROBE_PIDS[@]}"; do
        status=0
        wait "${PROBE_PIDS[$i]}" || status=$?
        [ "$status" -eq 0 ] || bad="$bad; '${PROBE_WHAT[$i]}' ended with $status"
    done
    PROBE_PIDS=() PROBE_WHAT=()
    [ -z "$bad" ] && return 0
    # shellcheck disable=SC2034 # read by the caller
    SCENARIO_WHY="${bad#; }"
    return 1
}

# A line for a group the other side deleted at the same moment goes with
# that group.
expect_line() {
    if [ -f "$MODEL/lines/$1" ]; then
        printf '%s\n' "$2" >>"$MODEL/lines/$1"
    else
        printf '%s\n' "$2" >>"$MODEL/gone"
    fi
}

expect_add() {
    expect_line "$1" "$(record_line "$2" "$3")"
}

# One occurrence of the line goes.
expect_remove() {
    [ -f "$MODEL/lines/$1" ] || return 0
    awk -v l="$2" '$0 == l && !done { done = 1; next } { print }' "$MODEL/lines/$1" >"$MODEL/tmp"
    mv "$MODEL/tmp" "$MODEL/lines/$1"
}

# The group's lines are gone with it: found anywhere, they are misfiled.
expect_delete_group() {
    awk -v n="$1" '$0 != n' "$MODEL/groups" >"$MODEL/tmp"
    mv "$MODEL/tmp" "$MODEL/groups"
    [ -f "$MODEL/lines/$1" ] && cat "$MODEL/lines/$1" >>"$MODEL/gone"
    rm -f "$MODEL/lines/$1"
}

expect_new_group() {
    printf '%s\n' "$1" >>"$MODEL/groups"
    : >"$MODEL/lines/$1"
}

# Every line of DATA's ALIAS and group files ends in CR LF.
crlf_only() {
    local f
    for f in "$1"/ALIAS "$1"/velpar*.txt; do
        [ -f "$f" ] || continue
        LC_ALL=C grep -q $'[^\r]$' "$f" && return 1
        [ ! -s "$f" ] || [ "$(tail -c 2 "$f" | od -An -tx1 | tr -d ' \n')" = 0d0a ] || return 1
    done
    return 0
}

# The two sides against the model and against each other.
check_sides() {
    local side data why="" name i n conflicts refused extra lost misfiled unexpected other
    local sideLost sideMisfiled sideUnexpected sideConflicts
    LOST=0 MISFILED=0 UNEXPECTED=0 CONFLICTS=0
    for side in A B; do
        data="$WORK/$side/DATA"
        sideLost=0 sideMisfiled=0 sideUnexpected=0 sideConflicts=0
        [ -d "$data/.stfolder" ] || why="$why; $side: .stfolder is gone"
        [ "$(cat "$data/.stignore" 2>/dev/null)" = '(?d).DS_Store' ] || why="$why; $side: .stignore is gone or changed"
        # The engine's own unfinished downloads (.syncthing.*.tmp) of a copy
        # removed meanwhile are its to clear.
        conflicts="$(cd "$data" && find . -name '*.sync-conflict-*' ! -name '.syncthing.*' | sed 's|^\./||' | sort | tr '\n' ' ')"
        if [ -n "$conflicts" ]; then
            why="$why; $side: conflict copies left: ${conflicts% }"
            sideConflicts=$(wc -w <<<"$conflicts")
        fi
        if ! diff <(from_data "$data/ALIAS") "$MODEL/groups" >/dev/null; then
            why="$why; $side: the groups are '$(from_data "$data/ALIAS" | tr '\n' '|')', not '$(tr '\n' '|' <"$MODEL/groups")'"
        fi
        crlf_only "$data" || why="$why; $side: a line without CR LF"
        # Each group by its name in this side's ALIAS.
        i=0
        while IFS= read -r name; do
            i=$((i + 1))
            [ -f "$MODEL/lines/$name" ] || continue
            lost="$(comm -23 <(sort "$MODEL/lines/$name") <(from_data "$data/velpar$i.txt" | sort))"
            extra="$(comm -13 <(sort "$MODEL/lines/$name") <(from_data "$data/velpar$i.txt" | sort))"
            if [ -n "$lost" ]; then
                n="$(grep -c '' <<<"$lost")"
                why="$why; $side: $n lost from '$name':$(tr '\n' '|' <<<"$lost")"
                sideLost=$((sideLost + n))
            fi
            [ -n "$extra" ] || continue
            misfiled=0 unexpected=0
            while IFS= read -r l; do
                other="$(cd "$MODEL/lines" && { grep -lxF -e "$l" -- * 2>/dev/null || true; } | { grep -vxF -e "$name" || true; } | head -n 1)"
                [ -z "$other" ] && [ -f "$MODEL/gone" ] && grep -qxF -e "$l" "$MODEL/gone" && other=gone
                if [ -n "$other" ]; then misfiled=$((misfiled + 1)); else unexpected=$((unexpected + 1)); fi
            done <<<"$extra"
            why="$why; $side: '$name' holds $misfiled misfiled and $unexpected unexpected:$(tr '\n' '|' <<<"$extra")"
            sideMisfiled=$((sideMisfiled + misfiled)) sideUnexpected=$((sideUnexpected + unexpected))
        done < <(from_data "$data/ALIAS")
        # A group of the model missing from the list: its records are lost
        # with it (the list's own difference is told above).
        while IFS= read -r name; do
            from_data "$data/ALIAS" | grep -qxF -e "$name" && continue
            n="$(grep -c '' "$MODEL/lines/$name" 2>/dev/null || true)"
            [ "${n:-0}" -gt 0 ] || continue
            why="$why; $side: $n lost with the group '$name', missing from the list"
            sideLost=$((sideLost + n))
        done <"$MODEL/groups"
        # Files the program keeps only while it works, or a group file no name points at.
        other="$(cd "$data" && for f in velpar*; do
            [ -e "$f" ] || continue
            n="${f#velpar}" n="${n%.txt}"
            case "$f:$n" in velpar*.txt:*[!0-9]*) ;; velpar*.txt:?*) [ "$n" -le "$i" ] && continue ;; esac
            printf '%s ' "$f"
        done)"
        [ -z "$other" ] || why="$why; $side: left in DATA: ${other% }"
        # The figures are the worse side's.
        [ "$sideLost" -gt "$LOST" ] && LOST=$sideLost
        [ "$sideMisfiled" -gt "$MISFILED" ] && MISFILED=$sideMisfiled
        [ "$sideUnexpected" -gt "$UNEXPECTED" ] && UNEXPECTED=$sideUnexpected
        [ "$sideConflicts" -gt "$CONFLICTS" ] && CONFLICTS=$sideConflicts
    done
    sync_data_equal || why="$why; DATA of A and B differ: $(diff -rq -x .stfolder -x .stignore -x '.syncthing.*.tmp' "$WORK/A/DATA" "$WORK/B/DATA" 2>&1 | tr '\n' ' ' || true)"
    if [ -s "$WORK/refused" ]; then
        refused="$(tr '\n' ';' <"$WORK/refused")"
        why="$why; a start was refused: $refused"
        rm -f "$WORK/refused"
    fi
    # shellcheck disable=SC2034 # read by the caller
    CHECK_WHY="${why#; }"
}
