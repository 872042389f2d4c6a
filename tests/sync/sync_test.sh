#!/usr/bin/env bash
# Two computers, A and B, with DATA in a folder that two real Syncthing
# instances keep equal: the program on each side makes changes at the same
# moments (brevalo_sync_probe, one change a run), and once Syncthing has
# settled every record added on either side is in its group on both sides,
# nothing is in a wrong group, both DATA are equal, no conflict copy is
# left, neither start was refused, and Syncthing's own files are still there.
#   sync_test.sh <path of brevalo_sync_probe>
# The scenarios run side by side, each on two Syncthing instances and two
# copies of DATA of its own, so one's failure leaves the others' files alone.
# Each scenario prints "sync: NAME: ok" or "sync: NAME: FAILED: why"; the
# test fails at the end if any failed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=sync_pair.sh
. "$here/sync_pair.sh"
# shellcheck source=sync_model.sh
. "$here/sync_model.sh"

[ $# -eq 1 ] || { echo "usage: $0 <path of brevalo_sync_probe>" >&2; exit 2; }
PROBE="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
TOP="$(mktemp -d)"
RUNS=()
cleanup() {
    local rc=$? pid
    # Each scenario ends its own Syncthing pair on the way out.
    for pid in "${RUNS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${RUNS[@]}"; do wait "$pid" 2>/dev/null || true; done
    [ "$rc" -ne 0 ] && [ -n "${SYNC_KEEP:-}" ] && cp -a "$TOP" "$SYNC_KEEP"
    rm -rf "$TOP"
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Scenario $2 (a function) on a pair of its own in $TOP/$1: the same
# starting files on both sides, synced and taken in by a first start on
# each; the scenario; once Syncthing has settled, both programs start again
# (each puts right what it finds at start-up), and after the next settling
# the checks. Writes "ok" or the failure to $TOP/$1.result.
run_scenario() {
    WORK="$TOP/$1"
    mkdir -p "$WORK"
    trap 'stop_pair' EXIT
    trap 'exit 130' INT TERM
    local why=""
    SCENARIO_WHY=""
    model_init "$WORK"
    if ! start_pair "$WORK" "$WORK/A/DATA" "$WORK/B/DATA" 2>>"$WORK/pair.log"; then
        why="Syncthing did not start: $(tail -n 3 "$WORK/pair.log" | tr '\n' ' ')"
    elif ! wait_settled 2>>"$WORK/pair.log"; then
        why="the starting files did not sync"
    elif ! probe A start || ! probe B start || ! wait_settled 2>>"$WORK/pair.log"; then
        why="the first starts did not settle"
    elif ! "$2"; then
        why="${SCENARIO_WHY:-the probe failed}"
    elif ! wait_settled 2>>"$WORK/pair.log"; then
        why="Syncthing did not settle"
    else
        if ! both_look; then
            why="$SCENARIO_WHY"
        else
            check_sides
            why="$CHECK_WHY"
        fi
    fi
    echo "${why:-ok}" >"$TOP/$1.result"
}

# Both sides add to one group within the same second.
concurrent_adds() {
    probe_bg A add "Práca" ka1 "pridal A naraz"
    probe_bg B add "Práca" kb1 "pridal B naraz"
    await_probes && expect_add "Práca" ka1 "pridal A naraz" && expect_add "Práca" kb1 "pridal B naraz"
}

# A adds to the last group while B deletes the one before it, which moves
# the last group's file to the deleted one's number.
add_while_other_deletes() {
    probe_bg A add "Nákupy" ka2 "pridal A počas mazania"
    probe_bg B delete-group "Domov"
    await_probes && expect_add "Nákupy" ka2 "pridal A počas mazania" && expect_delete_group "Domov"
}

# A edits a line that B deletes: the edited line stays (it was added),
# the old one goes on both counts.
edit_while_other_deletes_it() {
    local old new
    old="$(record_line prac2 "zavolať účtovníčke")"
    new="$(record_line prac2 "zavolať účtovníčke, A upravil")"
    probe_bg A edit "Práca" "$old" "$new"
    probe_bg B delete-checked "Práca" "$old"
    await_probes && expect_remove "Práca" "$old" && expect_line "Práca" "$new"
}

# A's deletion of "Domov" is killed after its first move; B, already
# running, gets the move and the journal and adds to "Domov" (writing its
# file anew); then A starts again and puts its deletion right.
interrupted_deletion() {
    local go="$WORK/go-b"
    rm -f "$go"
    probe_bg B --after "$go" add "Domov" kb4 "pridal B po prerušení"
    local status=0
    probe A delete-group-killed "Domov" 0 || status=$?
    [ "$status" -eq 137 ] || { SCENARIO_WHY="the deletion on A was not killed (status $status)"; touch "$go"; await_probes; return 1; }
    wait_settled || { SCENARIO_WHY="Syncthing did not settle after the kill"; touch "$go"; await_probes; return 1; }
    touch "$go"
    await_probes || return 1
    wait_settled || { SCENARIO_WHY="Syncthing did not settle after B's add"; return 1; }
    probe A start || { SCENARIO_WHY="A did not start after the kill"; return 1; }
    # The deletion never took effect (ALIAS was not written): the group stays.
    expect_add "Domov" kb4 "pridal B po prerušení"
}

NAMES=("concurrent adds" "add while the other deletes a group" "edit while the other deletes the line" "interrupted deletion")
FUNCS=(concurrent_adds add_while_other_deletes edit_while_other_deletes_it interrupted_deletion)
for i in "${!NAMES[@]}"; do
    run_scenario "$i" "${FUNCS[$i]}" &
    RUNS+=($!)
done
for pid in "${RUNS[@]}"; do wait "$pid" || true; done
RUNS=()
failed=0
for i in "${!NAMES[@]}"; do
    result="$(cat "$TOP/$i.result" 2>/dev/null || echo "the scenario ended without a result")"
    if [ "$result" = ok ]; then
        echo "sync: ${NAMES[$i]}: ok"
    else
        echo "sync: ${NAMES[$i]}: FAILED: $result"
        failed=$((failed + 1))
        if [ -n "${SYNC_VERBOSE:-}" ]; then cat "$TOP/$i"/A.log "$TOP/$i"/B.log "$TOP/$i"/pair.log 2>/dev/null; fi
    fi
done
if [ "$failed" -gt 0 ]; then
    echo "sync: $failed of ${#NAMES[@]} scenarios failed"
    exit 1
fi
echo "sync: all ${#NAMES[@]} scenarios ok"
