#!/usr/bin/env bash
# The sync test at length: N random changes made by the programs on A and
# B, often on both at the same moment, while Syncthing carries them over,
# then the same checks as sync_test.sh, with the figures.
#   sync_soak.sh <path of brevalo_sync_probe> N [SEED]
# SYNC_GROUP_LISTS=one (the default): between two catch-ups of Syncthing
# only one side makes and deletes groups, the sides taking turns, as a
# person with two computers changes the group list on one and then, later,
# on the other. SYNC_GROUP_LISTS=both: both sides at any moment.
# Records are added to every group; a side edits and deletes only records
# it added itself; groups are made and deleted, the two at the start of the
# list among them, so the others' files are renumbered under the adds.
# The lines of a deleted group count as gone; any other record in the
# model must be in its group on both sides at the end.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=sync_pair.sh
. "$here/sync_pair.sh"
# shellcheck source=sync_model.sh
. "$here/sync_model.sh"

[ $# -ge 2 ] || { echo "usage: $0 <path of brevalo_sync_probe> N [SEED]" >&2; exit 2; }
PROBE="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
total="$2"
RANDOM="${3:-1}"
WORK="$(mktemp -d)"
cleanup() {
    local rc=$?
    stop_pair
    [ -n "${SYNC_KEEP:-}" ] && cp -a "$WORK" "$SYNC_KEEP"
    rm -rf "$WORK"
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

model_init "$WORK"
# Two groups that may be deleted, before the three of the start.
printf '%s\n' "Dočasná" "Pokus" | cat - "$MODEL/groups" >"$MODEL/tmp" && mv "$MODEL/tmp" "$MODEL/groups"
record_line doc1 "na chvíľu" >"$MODEL/lines/Dočasná" && echo >>"$MODEL/lines/Dočasná"
: >"$MODEL/lines/Pokus"
for side in A B; do
    rm -f "$WORK/$side/DATA"/velpar*.txt
    write_model_data "$WORK/$side/DATA"
done

start_pair "$WORK" "$WORK/A/DATA" "$WORK/B/DATA"
wait_settled || { echo "sync soak: the starting files did not sync" >&2; exit 1; }
if ! probe A start || ! probe B start || ! wait_settled; then
    echo "sync soak: the first starts did not settle" >&2
    exit 1
fi

added=0 made=0 skipped=0 refused=0 failed=0 groupsMade=0
pick() { # one line of stdin at random
    local lines n
    mapfile -t lines
    n=${#lines[@]}
    [ "$n" -gt 0 ] || return 1
    printf '%s\n' "${lines[$((RANDOM % n))]}"
}
# This side's own records that the model still holds, as "GROUP<TAB>LINE".
own_records() {
    local name
    while IFS= read -r name; do
        grep -E "^ s[0-9]+$1 " "$MODEL/lines/$name" | sed "s/^/$name\t/" || true
    done <"$MODEL/groups"
}

# Chooses one change for side $1 at step $2; sets OP (the probe's
# arguments) and AFTER (the model's update once the probe succeeded).
choose() {
    local side="$1" step="$2" roll=$((RANDOM % 100)) group rec line key text
    OP=() AFTER=()
    if [ "$roll" -lt 50 ]; then
        group="$(pick <"$MODEL/groups")"
        key="s$step$side" text="soak $RANDOM"
        OP=(add "$group" "$key" "$text")
        AFTER=(expect_add "$group" "$key" "$text")
    elif [ "$roll" -lt 62 ] && rec="$(own_records "$side" | pick)"; then
        group="${rec%%$'\t'*}" line="${rec#*$'\t'}"
        OP=(edit "$group" "$line" "$line, upravené $step")
        AFTER=(edit_in_model "$group" "$line" "$line, upravené $step")
    elif [ "$roll" -lt 74 ] && rec="$(own_records "$side" | pick)"; then
        group="${rec%%$'\t'*}" line="${rec#*$'\t'}"
        OP=(delete-checked "$group" "$line")
        AFTER=(expect_remove "$group" "$line")
    elif [ "$roll" -lt 82 ] && lists_groups "$side" && [ "$(wc -l <"$MODEL/groups")" -lt 9 ]; then
        groupsMade=$((groupsMade + 1))
        OP=(new-group "T$step$side")
        AFTER=(expect_new_group "T$step$side")
    elif [ "$roll" -lt 90 ] && lists_groups "$side" && group="$(grep -vxF -e Práca -e Domov -e Nákupy "$MODEL/groups" | pick)"; then
        OP=(delete-group "$group")
        AFTER=(expect_delete_group "$group")
    else
        OP=(start)
        AFTER=(true)
    fi
}
groupSide=A
lists_groups() { [ "${SYNC_GROUP_LISTS:-one}" = both ] || [ "$1" = "$groupSide" ]; }
edit_in_model() {
    expect_remove "$1" "$2"
    expect_line "$1" "$3"
}

step=0
while [ "$made" -lt "$total" ]; do
    step=$((step + 1))
    sides=(A)
    [ $((RANDOM % 2)) -eq 0 ] && sides=(B)
    # Half the steps change both sides at the same moment.
    [ $((RANDOM % 2)) -eq 0 ] && sides=(A B)
    pids=() afters=()
    for side in "${sides[@]}"; do
        choose "$side" "$step"
        probe "$side" "${OP[@]}" &
        pids+=($!)
        afters+=("$(printf '%q ' "${AFTER[@]}")")
        [ "${OP[0]}" = add ] && added=$((added + 1))
        made=$((made + 1))
    done
    for i in "${!pids[@]}"; do
        status=0
        wait "${pids[$i]}" || status=$?
        case "$status" in
            0) eval "${afters[$i]}" ;;
            4) skipped=$((skipped + 1)) ;; # not there yet on that side
            6) refused=$((refused + 1)) ;; # its file still on its way
            *) failed=$((failed + 1)) ;;
        esac
    done
    # Now and then Syncthing catches up, as between two working sessions.
    if [ $((step % 25)) -eq 0 ]; then
        SYNC_SETTLE_TIMEOUT_S=15 wait_settled 2>>"$WORK/pair.log" || true
        if [ "$groupSide" = A ]; then groupSide=B; else groupSide=A; fi
    fi
done

# shellcheck disable=SC2034 # read by wait_settled
SYNC_SETTLE_TIMEOUT_S=120
settled=yes
wait_settled 2>>"$WORK/pair.log" || settled=no
both_look || settled=no
check_sides
messages="$(cat "$WORK/A.log" "$WORK/B.log" | grep -c '^message: ' || true)"
echo "sync soak: $made changes in $step steps, group lists changed on ${SYNC_GROUP_LISTS:-one} side(s) at a time ($skipped found their line or group not there yet, $refused were refused while their group's file was on its way, $failed probes failed)," \
    "$added records added, $groupsMade groups made; settled: $settled;" \
    "$LOST lost, $MISFILED misfiled, $UNEXPECTED unexpected, $CONFLICTS conflict copies left, $messages messages shown"
[ -z "$CHECK_WHY" ] || echo "sync soak: $CHECK_WHY" | cut -c 1-2000
[ -z "$CHECK_WHY" ] && [ "$failed" -eq 0 ] && [ "$settled" = yes ]
