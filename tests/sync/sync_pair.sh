# shellcheck shell=bash
# Two Syncthing instances on this machine as two computers, A and B, each
# with its own home and one shared folder: A's DATA and B's DATA. Sourced,
# not run. Everything is on 127.0.0.1: no discovery, relays or NAT, so it
# works where network namespaces are refused, as root or not.
#   start_pair WORK DATA_A DATA_B   the homes under WORK; returns once the
#                                   two are connected
#   wait_settled                    until both have synced everything, at
#                                   most SYNC_SETTLE_TIMEOUT_S seconds (40)
#   stop_pair                       ends the two; call it from the EXIT trap
# The caller sets its own trap; stop_pair ends only the processes it started.

SYNC_FOLDER_ID=brevalo
# Settled means nothing changed for this long: longer than the rescan
# interval and the watcher's delay, so a change not yet seen would be.
SYNC_QUIET_S=3
SYNC_SETTLE_TIMEOUT_S=40
# Set and read through their names (printf -v, ${!name}).
# shellcheck disable=SC2034
SYNC_A_PID="" SYNC_B_PID=""
SYNC_A_GUI="" SYNC_B_GUI=""
SYNC_A_ID="" SYNC_B_ID=""
SYNC_A_KEY="" SYNC_B_KEY=""
SYNC_A_DATA="" SYNC_B_DATA=""
SYNC_WORK=""

sync_fail() {
    echo "sync pair: $*" >&2
    return 1
}

# The value of the first "NAME": VALUE in the JSON on stdin, unquoted.
json_field() {
    grep -o "\"$1\": *[^,}]*" | head -n 1 | sed 's/^[^:]*: *//; s/"//g; s/ *$//'
}

# A REST path on side $1 (A or B); more curl arguments after it.
sync_rest() {
    local gui key
    if [ "$1" = A ]; then gui="$SYNC_A_GUI" key="$SYNC_A_KEY"; else gui="$SYNC_B_GUI" key="$SYNC_B_KEY"; fi
    curl -sf --max-time 5 -H "X-API-Key: $key" "${@:3}" "http://$gui$2"
}

# The config of one side: its folder shared with the other device; $5 the
# other's address (empty: it dials us). The GUI and the sync listener take
# free ports (":0"); the log says which.
sync_write_config() {
    local home="$1" data="$2" key="$3" peer="$4" address="${5:-dynamic}" me
    me="$(syncthing --home="$home" --device-id)" || return 1
    cat >"$home/config.xml" <<EOF
<configuration version="36">
    <folder id="$SYNC_FOLDER_ID" label="DATA" path="$data" type="sendreceive" rescanIntervalS="2" fsWatcherEnabled="true" fsWatcherDelayS="1">
        <device id="$me"></device>
        <device id="$peer"></device>
        <minDiskFree unit="%">0</minDiskFree>
        <pullerPauseS>1</pullerPauseS>
        <!-- As a folder made in Syncthing's own interface: a change made on
             both sides at once keeps the losing version as a conflict copy
             (written without it, the engine drops that version unseen). -->
        <maxConflicts>10</maxConflicts>
    </folder>
    <device id="$me" name="$(basename "$home")"><address>dynamic</address></device>
    <device id="$peer" name="peer"><address>$address</address></device>
    <gui enabled="true" tls="false">
        <address>127.0.0.1:0</address>
        <apikey>$key</apikey>
    </gui>
    <options>
        <listenAddress>tcp://127.0.0.1:0</listenAddress>
        <globalAnnounceEnabled>false</globalAnnounceEnabled>
        <localAnnounceEnabled>false</localAnnounceEnabled>
        <relaysEnabled>false</relaysEnabled>
        <natEnabled>false</natEnabled>
        <urAccepted>-1</urAccepted>
        <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
        <crashReportingEnabled>false</crashReportingEnabled>
        <startBrowser>false</startBrowser>
        <minHomeDiskFree unit="%">0</minHomeDiskFree>
    </options>
</configuration>
EOF
}

# Starts side $1 from its home $2; sets SYNC_$1_PID and SYNC_$1_GUI once
# its REST interface answers.
sync_start_one() {
    local side="$1" home="$2" pid line gui _
    # HOME too: nothing of the user's own Syncthing is read or written.
    HOME="$home" STNODEFAULTFOLDER=1 STNOUPGRADE=1 \
        syncthing serve --home="$home" --no-browser --no-restart --logfile="$home/syncthing.log" \
        >>"$home/syncthing.out" 2>&1 &
    pid=$!
    printf -v "SYNC_${side}_PID" '%s' "$pid"
    for _ in $(seq 1 200); do
        kill -0 "$pid" 2>/dev/null || { tail -n 20 "$home/syncthing.log" >&2; sync_fail "Syncthing $side ended at start-up"; return 1; }
        line="$(grep -o 'GUI and API listening on [0-9.]*:[0-9]*' "$home/syncthing.log" 2>/dev/null | tail -n 1)"
        if [ -n "$line" ]; then
            gui="${line##* }"
            printf -v "SYNC_${side}_GUI" '%s' "$gui"
            sync_rest "$side" /rest/system/ping >/dev/null && return 0
        fi
        sleep 0.1
    done
    sync_fail "Syncthing $side did not answer within 20 s"
}

start_pair() {
    SYNC_WORK="$1" SYNC_A_DATA="$2" SYNC_B_DATA="$3"
    local a="$SYNC_WORK/syncthing-a" b="$SYNC_WORK/syncthing-b" d listen _
    command -v syncthing >/dev/null || { sync_fail "syncthing is not installed (./run installs it)"; return 1; }
    command -v curl >/dev/null || { sync_fail "curl is not installed (./run installs it)"; return 1; }
    for d in "$a" "$b"; do
        mkdir -p "$d"
        syncthing generate --home="$d" --no-default-folder --skip-port-probing >"$d/generate.log" 2>&1 ||
            { cat "$d/generate.log" >&2; sync_fail "syncthing generate failed"; return 1; }
    done
    SYNC_A_ID="$(syncthing --home="$a" --device-id)" && SYNC_B_ID="$(syncthing --home="$b" --device-id)" || return 1
    # Keys of this pair's own: another pair on the machine that reaches a
    # port this one took over (its instance gone) is refused, not obeyed.
    SYNC_A_KEY="brevalo-$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')"
    SYNC_B_KEY="brevalo-$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')"
    sync_write_config "$a" "$SYNC_A_DATA" "$SYNC_A_KEY" "$SYNC_B_ID" || return 1
    sync_start_one A "$a" || return 1
    # B dials A at the port A's listener took.
    listen="$(sync_rest A /rest/system/status | grep -o '"tcp://127\.0\.0\.1:[1-9][0-9]*"' | head -n 1 | tr -d '"')"
    [ -n "$listen" ] || { sync_fail "Syncthing A has no listener"; return 1; }
    sync_write_config "$b" "$SYNC_B_DATA" "$SYNC_B_KEY" "$SYNC_A_ID" "$listen" || return 1
    sync_start_one B "$b" || return 1
    for _ in $(seq 1 300); do
        sync_rest A /rest/system/connections | grep -A 12 "\"$SYNC_B_ID\"" | grep -q '"connected": true' && return 0
        sleep 0.1
    done
    sync_fail "A and B did not connect within 30 s"
}

# DATA of the two sides holds the same files, Syncthing's own left out.
# NASTAV.ANO and NASTAV1.ANO are each machine's own (its window options
# and current group: its own version wins a conflict), so they may differ;
# the engine can also end a conflict of them with each side's own under the
# same size and time, and never bring them together.
sync_data_equal() {
    diff -rq -x .stfolder -x .stignore -x '.syncthing.*.tmp' -x NASTAV.ANO -x NASTAV1.ANO \
        "$SYNC_A_DATA" "$SYNC_B_DATA" >/dev/null 2>&1
}

# One look at both sides: prints what must stay the same while settled, or
# fails when a side is busy, needs something, or thinks the other does.
sync_snapshot() {
    local side peer status completion
    for side in A B; do
        if [ "$side" = A ]; then peer="$SYNC_B_ID"; else peer="$SYNC_A_ID"; fi
        status="$(sync_rest "$side" "/rest/db/status?folder=$SYNC_FOLDER_ID")" || return 1
        [ "$(json_field state <<<"$status")" = idle ] || return 1
        [ "$(json_field needTotalItems <<<"$status")" = 0 ] || return 1
        completion="$(sync_rest "$side" "/rest/db/completion?folder=$SYNC_FOLDER_ID&device=$peer")" || return 1
        [ "$(json_field completion <<<"$completion")" = 100 ] || return 1
        [ "$(json_field needItems <<<"$completion")" = 0 ] || return 1
        printf '%s:%s:%s ' "$side" "$(json_field sequence <<<"$status")" "$(json_field sequence <<<"$completion")"
    done
}

# Waits until both sides are idle, need nothing, see the other complete,
# hold equal files, and all of that has stayed so for SYNC_QUIET_S seconds.
wait_settled() {
    local timeout="$SYNC_SETTLE_TIMEOUT_S" start now since="" seen="" snap
    start="${EPOCHREALTIME/./}"
    while :; do
        now="${EPOCHREALTIME/./}"
        if snap="$(sync_snapshot)" && sync_data_equal; then
            if [ "$snap" != "$seen" ]; then
                seen="$snap" since="$now"
            elif [ $((now - since)) -ge $((SYNC_QUIET_S * 1000000)) ]; then
                return 0
            fi
        else
            seen="" since=""
        fi
        if [ $((now - start)) -ge $((timeout * 1000000)) ]; then
            echo "sync pair: not settled within $timeout s" >&2
            sync_rest A "/rest/db/status?folder=$SYNC_FOLDER_ID" | grep -E '"(state|needTotalItems|pullErrors)"' >&2 || true
            sync_rest B "/rest/db/status?folder=$SYNC_FOLDER_ID" | grep -E '"(state|needTotalItems|pullErrors)"' >&2 || true
            diff -rq -x .stfolder -x .stignore -x '.syncthing.*.tmp' "$SYNC_A_DATA" "$SYNC_B_DATA" >&2 || true
            return 1
        fi
        sleep 0.2
    done
}

stop_pair() {
    local side pid _
    for side in A B; do
        pid="SYNC_${side}_PID"
        pid="${!pid}"
        [ -n "$pid" ] || continue
        kill -0 "$pid" 2>/dev/null || continue
        sync_rest "$side" /rest/system/shutdown -X POST >/dev/null 2>&1 || kill "$pid" 2>/dev/null || true
    done
    for side in A B; do
        pid="SYNC_${side}_PID"
        pid="${!pid}"
        [ -n "$pid" ] || continue
        for _ in $(seq 1 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        printf -v "SYNC_${side}_PID" '%s' ""
    done
}
