#!/usr/bin/env bash
# Long reliability runs, not part of ./run test:
#   tools/soak.sh fuzz [SECONDS]   each libFuzzer target for SECONDS (600), side by side;
#                                  new inputs that add coverage are merged into tests/fuzz/corpus
#   tools/soak.sh kills [N]        N kills of the program while it saves (10000), see tests/soak
#   tools/soak.sh race [SAVES]     another program saving a group file 10 times a second while
#                                  the program saves it SAVES times (300): lines lost on each side
#   tools/soak.sh sync [N]         N random changes (1000) by the programs on two machines whose
#                                  DATA two Syncthing instances keep equal: records lost, misfiled
#                                  and conflict copies left (see tests/sync)
#   tools/soak.sh                  all four
# Prints what was run and found; exits non-zero when a fuzzer crashed or a
# file was found damaged.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
what="${1:-all}"

fuzz() {
    local seconds="$1" dir="$here/build/fuzz" t failed=0
    command -v clang++ >/dev/null || { echo "clang++ is not installed (./run soak installs it)" >&2; exit 1; }
    CC=clang CXX=clang++ cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVALO_FUZZ=ON >/dev/null
    cmake --build "$dir" --target lines_fuzz settings_fuzz search_fuzz import_fuzz >/dev/null
    local pids=()
    for t in lines settings search import; do
        mkdir -p "$dir/corpus/$t"
        ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
            "$dir/tests/fuzz/${t}_fuzz" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
            -artifact_prefix="$dir/$t-" "$dir/corpus/$t" "$here/tests/fuzz/corpus/$t" >"$dir/$t.log" 2>&1 &
        pids+=($!)
    done
    local i=0
    for t in lines settings search import; do
        if wait "${pids[$i]}"; then
            echo "fuzz $t: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/$t.log" | grep -o '[0-9]*$') runs in ${seconds} s, no crash"
        else
            echo "fuzz $t: CRASH, see $dir/$t.log and $dir/$t-*"
            failed=1
        fi
        i=$((i + 1))
        # Keep what adds coverage, minimised, with the target's corpus.
        "$dir/tests/fuzz/${t}_fuzz" -merge=1 -max_len=4096 "$here/tests/fuzz/corpus/$t" "$dir/corpus/$t" >/dev/null 2>&1 || true
    done
    return "$failed"
}

# The kill soak runs the test build's probe (./run test builds it), in
# chains side by side, one a processor up to eight, each from its own files.
probe="$here/build/test/tests/brevalo_soak_probe"
kills() {
    local total="$1" chains i pids=() failed=0
    [ -x "$probe" ] || { echo "no $probe: run ./run test first" >&2; exit 1; }
    chains="$(nproc 2>/dev/null || echo 2)"
    [ "$chains" -gt 8 ] && chains=8
    local out="$here/build/soak"
    mkdir -p "$out"
    # A copy of its own: the test build may be rebuilt meanwhile.
    cp "$probe" "$out/brevalo_soak_probe"
    for i in $(seq 1 "$chains"); do
        "$here/tests/soak/kill_soak.sh" "$out/brevalo_soak_probe" $(((total + chains - i) / chains)) "$i" >"$out/chain$i.log" 2>&1 &
        pids+=($!)
    done
    for i in $(seq 1 "$chains"); do wait "${pids[$((i - 1))]}" || failed=1; done
    cat "$out"/chain*.log | grep -v '^kill soak:' || true
    awk '/^kill soak:/ { r += $3; k += $5; b += $9; f += $(NF-4); d += $(NF-1) }
         END { printf "kill soak: %d rounds, %d killed part way, %d killed before the first write, %d files checked, %d damaged\n", r, k, b, f, d }' \
        "$out"/chain*.log
    return "$failed"
}

race() {
    local p="$here/build/test/tests/brevalo_race_probe"
    [ -x "$p" ] || { echo "no $p: run ./run test first" >&2; exit 1; }
    "$p" "$1" 100 20
}

sync() {
    local p="$here/build/test/tests/brevalo_sync_probe"
    [ -x "$p" ] || { echo "no $p: run ./run test first" >&2; exit 1; }
    "$here/tests/sync/sync_soak.sh" "$p" "$1"
}

case "$what" in
    fuzz) fuzz "${2:-600}" ;;
    kills) kills "${2:-10000}" ;;
    race) race "${2:-300}" ;;
    sync) sync "${2:-1000}" ;;
    all)
        rc=0
        fuzz 600 || rc=1
        kills 10000 || rc=1
        race 300 || rc=1
        sync 1000 || rc=1
        exit "$rc"
        ;;
    *)
        echo "usage: tools/soak.sh [fuzz [SECONDS] | kills [N] | race [SAVES] | sync [N]]" >&2
        exit 2
        ;;
esac
