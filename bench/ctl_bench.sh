#!/usr/bin/env bash
# qiv72ctl against qiv72sim at wire pace (a Dual Mono unit, a 160-byte frame
# every 41.7 ms): the wall time of `put` of a setup in which all 48 values
# differ from the unit's, and of `status`, each from the start of the
# process, over RUNS runs. The protocol's floor for the put is one value
# per answer frame: 48 frames, 2.0 s; the target is within 1.2 times that.
# `status` should end within 20 frames (the memory names take 16).
# Then the same put through ser2net in front of the unit's line, with its
# raw TCP and its Telnet (RFC 2217) accepter (target within 1.25 times the
# floor), and the answer delay of each way: from a frame's last byte
# leaving the simulator to the answer arriving back, median and 99th
# percentile over the puts' answers. ser2net runs as docs/ser2net.md advises
# (chardelay off); CHARDELAY=true measures its default.
# Usage: bench/ctl_bench.sh QIV72CTL QIV72SIM [RUNS]
set -euo pipefail
ctl=$1 sim=$2 runs=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/qiv72ctl_bench.XXXXXX)
sim_pid= net_pid=
cleanup() {
    local status=$?
    if [ -n "$net_pid" ]; then kill -KILL "$net_pid" 2>/dev/null; wait "$net_pid" 2>/dev/null || true; fi
    if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null || true; fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT

frame_us=41700
floor_ms=$((48 * frame_us / 1000))
"$sim" --quiet --link "$work/port" --state-file "$work/state.txt" \
    --host-log "$work/host.log" --host-log-clock --frame-log "$work/frames.log" &
sim_pid=$!
for _ in $(seq 1 100); do [ -L "$work/port" ] && break; sleep 0.05; done

now_us() { echo $(($(date +%s%N) / 1000)); }
monotonic() { python3 -c 'import time; print(f"{time.monotonic():.6f}")'; }
port=$work/port
# timed ARGS...: runs qiv72ctl on $port, prints its wall time in ms; fails
# with it.
timed() {
    local t0 t1
    t0=$(now_us)
    "$ctl" --port "$port" "$@" >/dev/null
    t1=$(now_us)
    echo $(((t1 - t0) / 1000))
}

"$ctl" --port "$work/port" get "$work/defaults.c72" >/dev/null
values() { grep = "$1" | grep -v -e '^Comment=' -e '^WinPos=' | sort; }
differ=$(comm -13 <(values "$work/defaults.c72") <(values "$here/ctl_all_differ.c72") | wc -l)
echo "values of the file that differ from the unit's: $differ"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }
ratio() { awk -v a="$1" -v b="$floor_ms" 'BEGIN {printf "%.2f", a / b}'; }
# put_runs: the put and back RUNS times on $port; sets put_ms, and
# delays to "COUNT MEDIAN P99" of the answers meanwhile.
put_runs() {
    local from
    from=$(monotonic)
    put_ms=()
    for _ in $(seq 1 "$runs"); do
        put_ms+=("$(timed put "$here/ctl_all_differ.c72")")
        timed put "$work/defaults.c72" >/dev/null
    done
    delays=$(python3 "$here/answer_delay.py" "$work/frames.log" "$work/host.log" "$from" "$(monotonic)")
}

put_ms=() status_ms=()
from=$(monotonic)
for _ in $(seq 1 "$runs"); do
    put_ms+=("$(timed put "$here/ctl_all_differ.c72")")
    timed put "$work/defaults.c72" >/dev/null  # back, for the next run
    status_ms+=("$(timed status)")
done
direct_delays=$(python3 "$here/answer_delay.py" "$work/frames.log" "$work/host.log" "$from" "$(monotonic)")
put=$(printf '%s\n' "${put_ms[@]}" | median)
status=$(printf '%s\n' "${status_ms[@]}" | median)
echo "put, 48 differing values: median $put ms over $runs runs (${put_ms[*]}); floor $floor_ms ms," \
     "ratio $(awk -v a="$put" -v b="$floor_ms" 'BEGIN {printf "%.2f", a / b}') (target 1.20)"
echo "status: median $status ms = $(awk -v a="$status" -v f="$frame_us" 'BEGIN {printf "%.1f", a * 1000 / f}') frames" \
     "(${status_ms[*]}; target 20 frames)"

# Through ser2net: both accepters on free ports of 127.0.0.1.
source "$here/../tools/e2e/ser2net_lib.sh"
raw=$(free_port) telnet=$(free_port)
ser2net_config "$work/ser2net.yaml" "$(readlink -f "$work/port")" "$raw" "$telnet" "${CHARDELAY:-false}"
ser2net -n -u -c "$work/ser2net.yaml" -P "$work/ser2net.pid" 2>/dev/null &
net_pid=$!
for _ in $(seq 1 200); do port_listening "$raw" && port_listening "$telnet" && break; sleep 0.05; done
printf 'answer delay, direct: median %s ms, 99th percentile %s ms over %s answers\n' \
    "$(echo "$direct_delays" | cut -d' ' -f2)" "$(echo "$direct_delays" | cut -d' ' -f3)" "$(echo "$direct_delays" | cut -d' ' -f1)"
for way in "socket://127.0.0.1:$raw" "rfc2217://127.0.0.1:$telnet"; do
    port=$way
    put_runs
    put=$(printf '%s\n' "${put_ms[@]}" | median)
    echo "put through ser2net, $way: median $put ms (${put_ms[*]}), ratio $(ratio "$put") (target 1.25)"
    read -r count med p99 <<<"$delays"
    echo "answer delay through ser2net, ${way%%:*}: median $med ms, 99th percentile $p99 ms over $count answers"
done
