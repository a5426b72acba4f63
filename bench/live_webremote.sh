#!/usr/bin/env bash
# The window program's web remote under Wine, in the Analyser function (the
# busiest meters: levels and 10 bands every frame) against qiv72sim at wire
# pace (a 108-byte frame every 28.1 ms):
#
#  1. CPU use of the program's process over CPU_SECONDS with the web remote
#     off, and with it on and CLIENTS live WebSocket clients reading
#     everything (bench/live_clients.py); ROUNDS rounds, off and on taking
#     turns to go first, so that a neighbour's load on the machine falls on
#     both alike; the ratio of the means (target: under 1.5);
#  2. meter latency, from a frame's last byte leaving the simulator
#     (--frame-log) to a client having the meters message the program made
#     of it (CLOCK_MONOTONIC on both sides; the frame is the last one that
#     left before the first client had the message), over every client of
#     the "on" runs: median and 99th percentile.
#
# Run by `make bench-live`; not part of `make test`. Results:
# build/native/e2e/live_webremote/results.json and a summary on stdout.
#
# Inputs (environment): as for the end-to-end tests, and CPU_SECONDS
# (default 30), ROUNDS (default 2), CLIENTS (default 10).
# WEBREMOTE_BUILDS="NAME=DIR ..." compares builds (each DIR holds a
# qiv72rc.exe and qivdrive.exe): in every round each build off and on, the
# builds taking turns to go first; each build's figures on its own line.
# WEBREMOTE_PROBE="COMMAND" runs COMMAND PID SECONDS OUTPUT beside every
# measurement (a profiler, a counter of calls).
source "$QIV_ROOT/tools/e2e/e2e_lib.sh"
source "$QIV_ROOT/tools/e2e/panel_lib.sh"
source "$QIV_ROOT/tools/e2e/ser2net_lib.sh"
CPU_SECONDS=${CPU_SECONDS:-30}
ROUNDS=${ROUNDS:-2}
CLIENTS=${CLIENTS:-10}
WEBREMOTE_BUILDS=${WEBREMOTE_BUILDS:-"this=$QIV_WIN_BIN"}
MEASURE=$QIV_ROOT/bench/live_measure.py
READERS=$QIV_ROOT/bench/live_clients.py
FRAME_MS=28.1

e2e_init live_webremote
RESULTS=$E2E_WORK/results.json
TOKEN=bench-token-0123456789abcdefXYZ

# run NAME on|off: a fresh unit and program, online; with the web remote on,
# CLIENTS readers connected; the program's CPU into cpu_NAME.json, the
# readers' meter times into meters_NAME.txt, the unit's frames into
# frames_NAME.log.
run() {
    local name=$1 mode=$2 port program server readers=
    mkdir -p "$APPDATA_DIR/QIV-72"
    printf '%s\r\n' "$TOKEN" >"$APPDATA_DIR/QIV-72/token"
    printf '%s\r\n' "view-$TOKEN" >"$APPDATA_DIR/QIV-72/view-token"
    port=$(free_port)
    e2e_sim 2 --function analyser --frame-log "$E2E_WORK/frames_$name.log"
    if [ "$mode" = on ]; then
        e2e_ini "COMPort=COM2" "SafeMode=0" "HelpLanguage=1" "WinPos=20,840,20,320" "WebRemote=1" \
            "WebRemoteListen=127.0.0.1:$port"
    else
        e2e_ini "COMPort=COM2" "SafeMode=0" "HelpLanguage=1" "WinPos=20,840,20,320"
    fi
    e2e_start
    drive_ok wait-title "Audio Analyser - ONLINE" $E2E_START_MS
    if [ "$mode" = on ]; then
        serving() { port_listening "$port"; }
        wait_until "$E2E_WAIT_MS" "the program serving" serving || fail "nothing listens on 127.0.0.1:$port"
        python3 "$READERS" "http://127.0.0.1:$port/?token=$TOKEN" /api/units/1/live "$CLIENTS" \
            "$E2E_WORK/meters_$name.txt" >"$E2E_WORK/readers_$name.out" 2>&1 8>&- &
        readers=$!
        E2E_PIDS+=("$readers")
        clients_ready() { grep -q '^ready$' "$E2E_WORK/readers_$name.out"; }
        wait_until "$E2E_WAIT_MS" "$CLIENTS live clients" clients_ready ||
            fail "the live clients did not connect: $(cat "$E2E_WORK/readers_$name.out")"
    fi
    sleep 3  # start-up settles (fonts, bitmaps, the first layouts, the snapshots)
    program=$(prefix_pid 'qiv72rc.exe') || fail "no process of qiv72rc.exe"
    server=$(prefix_pid 'wineserver') || fail "no wineserver"
    say "$name: web remote $mode, measuring CPU for $CPU_SECONDS s"
    local probe=
    if [ -n "${WEBREMOTE_PROBE:-}" ]; then
        $WEBREMOTE_PROBE "$program" "$CPU_SECONDS" "$E2E_WORK/probe_$name" 8>&- &
        probe=$!
    fi
    python3 "$MEASURE" cpu "$CPU_SECONDS" "program=$program" "wineserver=$server" \
        >"$E2E_WORK/cpu_$name.json" || fail "CPU measurement failed"
    [ -z "$probe" ] || wait "$probe"
    if [ -n "$readers" ]; then
        kill -TERM "$readers"
        wait "$readers" || fail "the live clients failed: $(cat "$E2E_WORK/readers_$name.out")"
    fi
    drive_ok exit-time $E2E_WAIT_MS
    "$WINESERVER" -k >/dev/null 2>&1 8>&-
    kill -TERM "$SIM_PID" 2>/dev/null
    wait "$SIM_PID" 2>/dev/null
}

read -ra builds <<<"$WEBREMOTE_BUILDS"
for build in "${builds[@]}"; do
    [ -f "${build#*=}/qiv72rc.exe" ] && [ -f "${build#*=}/qivdrive.exe" ] || fail "no program in ${build#*=}"
done
names=()
for ((r = 1; r <= ROUNDS; ++r)); do
    if ((r % 2)); then order="off on"; else order="on off"; fi
    for ((k = 0; k < ${#builds[@]}; ++k)); do
        build=${builds[$(((k + r - 1) % ${#builds[@]}))]}
        PROGRAM_EXE=${build#*=}/qiv72rc.exe
        DRIVE_EXE=${build#*=}/qivdrive.exe
        tag=
        [ ${#builds[@]} -eq 1 ] || tag="${build%%=*}-"
        for mode in $order; do
            run "$tag${mode}_$r" "$mode"
            names+=("$tag${mode}_$r")
        done
    done
done

python3 - "$E2E_WORK" "$FRAME_MS" "$RESULTS" "$CLIENTS" "${names[@]}" <<'PY'
import bisect, json, statistics, sys
work, frame, out, clients, names = sys.argv[1], float(sys.argv[2]), sys.argv[3], int(sys.argv[4]), sys.argv[5:]
def pct(values, q):
    s = sorted(values)
    k = (len(s) - 1) * q
    lo, hi = int(k), min(int(k) + 1, len(s) - 1)
    return s[lo] + (s[hi] - s[lo]) * (k - lo)
# A run's name: [BUILD-]MODE_ROUND.
build_of = lambda n: n.rsplit("-", 1)[0] if "-" in n else ""
mode_of = lambda n: n.rsplit("-", 1)[-1].split("_")[0]
res = {"frame_ms": frame, "clients": clients, "runs": {}}
for n in names:
    res["runs"][n] = json.load(open(f"{work}/cpu_{n}.json"))
cpu = lambda n: res["runs"][n]["program"]["percent_of_one_core"]

def figures(runs):
    f = {}
    off = [cpu(n) for n in runs if mode_of(n) == "off"]
    on = [cpu(n) for n in runs if mode_of(n) == "on"]
    f["cpu_off_percent"] = statistics.mean(off)
    f["cpu_on_percent"] = statistics.mean(on)
    f["ratio_on_to_off"] = f["cpu_on_percent"] / f["cpu_off_percent"]
    # Every client gets the same message of a frame (its number, counted by
    # the program, says which); it is taken for the last frame that left the
    # unit before the first client had it, and each client's latency counts
    # from there. (A first client later than a frame would be counted
    # against the next frame: the figure is the fan-out's cost on top of one
    # frame at most.)
    latency, messages = [], 0
    for n in runs:
        if mode_of(n) != "on":
            continue
        frames = [float(l.split()[0]) for l in open(f"{work}/frames_{n}.log") if l.strip()]
        got = [(float(t), int(fr)) for t, _, fr in (l.split() for l in open(f"{work}/meters_{n}.txt"))]
        messages += len(got)
        first = {}
        for t, fr in got:
            first[fr] = min(t, first.get(fr, t))
        for t, fr in got:
            i = bisect.bisect_right(frames, first[fr]) - 1
            if i >= 0:
                latency.append((t - frames[i]) * 1000.0)
    f["meter_latency_ms"] = {"n": len(latency), "messages": messages, "median": statistics.median(latency),
                             "p99": pct(latency, 0.99), "max": max(latency)}
    return f

builds = sorted({build_of(n) for n in names})
if builds == [""]:
    res.update(figures(names))
else:
    res["builds"] = {b: figures([n for n in names if build_of(n) == b]) for b in builds}
json.dump(res, open(out, "w"), indent=1)
print()
for n in names:
    print(f"CPU, {build_of(n) + ', ' if build_of(n) else ''}web remote {mode_of(n):3s} (round {n.rsplit('_', 1)[1]}):"
          f" program {cpu(n):5.2f} %, wineserver {res['runs'][n]['wineserver']['percent_of_one_core']:5.2f} % of one core")
for b in builds:
    f = res["builds"][b] if b else res
    print(f"{b + ': ' if b else ''}Mean: off {f['cpu_off_percent']:.2f} %, on with {clients} live clients"
          f" {f['cpu_on_percent']:.2f} %: {f['ratio_on_to_off']:.2f} x")
    l = f["meter_latency_ms"]
    print(f"  Meter latency, frame's last byte at the unit to a live client, {l['n']} of {l['messages']} messages:"
          f" median {l['median']:.1f} ms, 99th percentile {l['p99']:.1f} ms, max {l['max']:.1f} ms")
    ok = f["ratio_on_to_off"] < 1.5
    print(f"  Target: on within 1.5 x off: {'met' if ok else 'MISSED'}")
PY
say "results in $RESULTS"
