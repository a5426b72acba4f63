#!/usr/bin/env bash
# The live program under Wine in its busiest view, the Analyser function,
# against qiv72sim at wire pace (a 108-byte frame every 28.1 ms):
#
#  1. CPU use of the program's process over 30 s, from /proc, with the
#     start-up analyser settings (10 bands, small) and the settings window
#     closed;
#  2. the same with the largest display (30 bands, big, 50 dB in 0.5 dB
#     steps, level meters, Peak Hold) and the analyser settings window open;
#  3. click-to-wire latency: real clicks on "Phase Invert Left" in the
#     settings window, from the press (CLOCK_MONOTONIC, just before it goes
#     to the X server) to the switch frame arriving at the unit (the
#     simulator's host log with --host-log-clock, same clock);
#  4. 2 and 3 again at Panel Size 200 % (the panels drawn on their surfaces
#     and enlarged);
#  0. first and last, the floor: qiv72floor.exe (bench/floor_lib.sh), which
#     opens the same simulated port, reads and checks the frames and answers
#     as the program does, and draws nothing. Every view is given as a
#     multiple of the floor measured in the same run (the mean of both),
#     since the absolute figures swing threefold between machines of one
#     kind.
#
# Run by `make bench-live`; not part of `make test`. It takes the lock of
# the end-to-end tests (build/native/e2e), so it never runs beside them, and
# a prefix of its own whose Wine desktop (2000 x 1300) holds the largest
# display at 200 % (1784 x 1092). Results: build/native/e2e/live_analyser/results.json and a
# summary on stdout. Wine's own helpers (wineserver, the desktop's
# explorer.exe) and Xvfb are listed beside the program for comparison.
#
# Inputs (environment): as for the end-to-end tests, and CPU_SECONDS
# (default 30), CLICKS (default 40).
#
# ANALYSER_BUILDS="NAME=DIR ..." compares builds instead (each DIR holds a
# qiv72rc.exe and qivdrive.exe): ANALYSER_ROUNDS rounds (default 3), each a
# floor and then every build in ANALYSER_VIEWS (default "largest_200"; any of
# startup, largest, largest_200), the builds taking turns to go first, so
# that the machine's load falls on all alike; CPU, each round's figure a
# multiple of its round's floor, and with ANALYSER_CLICKS clicks that many
# clicks to the wire in the largest views. Results in compare.json beside
# results.json. ANALYSER_PROBE="COMMAND" runs COMMAND PID SECONDS OUTPUT
# beside every measurement of the program (a profiler, a counter of calls),
# PID the program's process, OUTPUT a file name of the run's own.
E2E_PREFIX_NAME=prefix_bench
E2E_SCREEN=2048x1400x24
E2E_DESKTOP=2000x1300
source "$QIV_ROOT/tools/e2e/e2e_lib.sh"
source "$QIV_ROOT/tools/e2e/panel_lib.sh"
source "$QIV_ROOT/tools/e2e/analyser_lib.sh"
source "$QIV_ROOT/bench/floor_lib.sh"
CPU_SECONDS=${CPU_SECONDS:-30}
CLICKS=${CLICKS:-40}
MEASURE=$QIV_ROOT/bench/live_measure.py
FRAME_MS=28.1

e2e_init live_analyser
RESULTS=$E2E_WORK/results.json

processes() {
    local program server desktop
    program=$(prefix_pid 'qiv72rc.exe') || fail "no process of qiv72rc.exe"
    server=$(prefix_pid 'wineserver') || fail "no wineserver"
    desktop=$(prefix_pid 'explorer.exe') || desktop=
    echo "program=$program wineserver=$server ${desktop:+explorer=$desktop} Xvfb=$E2E_XVFB_PID"
}

# run_program NAME INI_LINES...: a fresh unit and program, online.
run_program() {
    local name=$1
    shift
    e2e_sim 2 --function analyser --host-log-clock
    e2e_ini "COMPort=COM2" "SafeMode=0" "HelpLanguage=1" "WinPos=20,840,20,320" "$@"
    e2e_start
    drive_ok wait-title "Audio Analyser - ONLINE" $E2E_START_MS
    sleep 3  # start-up settles (fonts, bitmaps, the first layouts)
    say "$name: online"
}

# The program ends by its menu; then the prefix's wineserver, before the
# unit: it holds the pseudo-terminal as its controlling terminal and would
# get its hang-up.
stop_program() {
    drive_ok exit-time $E2E_WAIT_MS
    "$WINESERVER" -k >/dev/null 2>&1 8>&-
    kill -TERM "$SIM_PID" 2>/dev/null
    wait "$SIM_PID" 2>/dev/null
}

measure_cpu() {
    local name=$1 procs
    procs=$(processes)
    say "$name: measuring CPU for $CPU_SECONDS s ($procs)"
    # shellcheck disable=SC2086
    local probe= pid=${procs%% *}
    if [ -n "${ANALYSER_PROBE:-}" ]; then
        $ANALYSER_PROBE "${pid#program=}" "$CPU_SECONDS" "$E2E_WORK/probe_$name" 8>&- &
        probe=$!
    fi
    python3 "$MEASURE" cpu "$CPU_SECONDS" $procs >"$E2E_WORK/cpu_$name.json" || fail "CPU measurement failed"
    [ -z "$probe" ] || wait "$probe"
}

# Clicks on "Phase Invert Left" (20, 60, 50 x 10 in the settings panel,
# ZOOM times as large on the screen).
clicks() {
    local name=$1 zoom=$2
    say "$name: $CLICKS clicks on Phase Invert Left"
    python3 "$MEASURE" clicks $((SET_X + 45 * zoom)) $((SET_Y + 65 * zoom)) "$CLICKS" "$HOST_LOG" "$STATE_FILE" \
        "Phase Invert Left" 0x40 >"$E2E_WORK/clicks_$name.json" || fail "click measurement failed"
}
LARGEST=("Analyser Type Select=6.000000" "Analyser Size=2.000000" "Analyser Range Select=1.000000"
    "Analyser Resolution=0.000000" "Analyser Mode Select=2.000000" "Level Meter Display=1.000000")

# open_view NAME: the program online in that view (startup, largest,
# largest_200), the settings window open for the largest.
open_view() {
    case $1 in
        startup)
            run_program startup
            expect_client_size 262x165 $E2E_WAIT_MS
            return ;;
        largest)
            run_program largest "${LARGEST[@]}"
            expect_client_size 892x546 $E2E_WAIT_MS ;;
        largest_200)
            run_program largest_200 "${LARGEST[@]}" "PanelSize=200"
            expect_client_size 1784x1092 $E2E_WAIT_MS ;;
    esac
    click_caption
    xdotool key F2
    settings_rects
    sleep 1
    if [ "$1" = largest_200 ]; then
        # Read again once it has settled: its menu bar may still be taking
        # its height.
        settings_rects
        [ "$SET_W"x"$SET_H" = "1048x282" ] || fail "the settings window at 200 % is ${SET_W}x$SET_H"
    fi
}

if [ -n "${ANALYSER_BUILDS:-}" ]; then
    ANALYSER_ROUNDS=${ANALYSER_ROUNDS:-3}
    ANALYSER_VIEWS=${ANALYSER_VIEWS:-largest_200}
    for build in $ANALYSER_BUILDS; do
        [ -f "${build#*=}/qiv72rc.exe" ] && [ -f "${build#*=}/qivdrive.exe" ] || fail "no program in ${build#*=}"
    done
    read -ra builds <<<"$ANALYSER_BUILDS"
    for ((round = 1; round <= ANALYSER_ROUNDS; ++round)); do
        floor_cpu analyser "$CPU_SECONDS" "$E2E_WORK/compare_floor_$round.json"
        for ((k = 0; k < ${#builds[@]}; ++k)); do
            build=${builds[$(((k + round - 1) % ${#builds[@]}))]}
            PROGRAM_EXE=${build#*=}/qiv72rc.exe
            DRIVE_EXE=${build#*=}/qivdrive.exe
            for view in $ANALYSER_VIEWS; do
                open_view "$view"
                measure_cpu "compare_${build%%=*}_${view}_$round"
                if [ "${ANALYSER_CLICKS:-0}" -gt 0 ] && [ "$view" != startup ]; then
                    CLICKS=$ANALYSER_CLICKS clicks "compare_${build%%=*}_${view}_$round" $([ "$view" = largest ] && echo 1 || echo 2)
                fi
                stop_program
            done
        done
    done
    python3 - "$E2E_WORK" "$ANALYSER_ROUNDS" "$ANALYSER_VIEWS" $ANALYSER_BUILDS <<'PY'
import json, statistics, sys
work, rounds, views, builds = sys.argv[1], int(sys.argv[2]), sys.argv[3].split(), [b.split("=", 1)[0] for b in sys.argv[4:]]
load = lambda f: json.load(open(f"{work}/{f}.json"))
res = {"floor": [load(f"compare_floor_{r}") for r in range(1, rounds + 1)]}
floors = [f["program"]["percent_of_one_core"] for f in res["floor"]]
fmt = lambda v: ", ".join(f"{x:.2f}" for x in v)
print()
print(f"The floor: {fmt(floors)} % of one core (rounds 1-{rounds})")
for name in builds:
    for view in views:
        runs = [load(f"cpu_compare_{name}_{view}_{r}") for r in range(1, rounds + 1)]
        res[f"{name}_{view}"] = runs
        prog = [r["program"]["percent_of_one_core"] for r in runs]
        server = [r["wineserver"]["percent_of_one_core"] for r in runs]
        xvfb = [r["Xvfb"]["percent_of_one_core"] for r in runs]
        ratio = [p / f for p, f in zip(prog, floors)]
        print(f"  {name:10s} {view:12s} {statistics.median(ratio):4.2f} x its round's floor [{fmt(ratio)}];"
              f" program {statistics.mean(prog):5.2f} % [{fmt(prog)}]; wineserver [{fmt(server)}]; Xvfb [{fmt(xvfb)}]")
        try:
            clicks = [load(f"clicks_compare_{name}_{view}_{r}") for r in range(1, rounds + 1)]
        except FileNotFoundError:
            continue
        res[f"{name}_{view}_clicks"] = clicks
        med = [c["latency_ms"]["median"] / 28.1 for c in clicks]
        print(f"  {'':10s} {'':12s} click to wire, median in frame times [{fmt(med)}]")
json.dump(res, open(f"{work}/compare.json", "w"), indent=1)
PY
    say "results in $E2E_WORK/compare.json"
    exit 0
fi

# 0. The floor, first (and last).
floor_cpu analyser "$CPU_SECONDS" "$E2E_WORK/cpu_floor.json"

# 1. Start-up settings, settings window closed.
open_view startup
measure_cpu startup
stop_program

# 2. The largest display, settings window open.
open_view largest
measure_cpu largest

# 3. Clicks on "Phase Invert Left".
clicks largest 1
stop_program

# 4. The same at Panel Size 200 %.
open_view largest_200
measure_cpu largest_200
clicks largest_200 2
stop_program

floor_cpu analyser "$CPU_SECONDS" "$E2E_WORK/cpu_floor_end.json"

python3 - "$E2E_WORK" "$FRAME_MS" "$RESULTS" <<'PY'
import json, sys
work, frame, out = sys.argv[1], float(sys.argv[2]), sys.argv[3]
res = {"frame_ms": frame}
views = ("startup", "largest", "largest_200")
for name in ("floor",) + views + ("floor_end",):
    res["cpu_" + name] = json.load(open(f"{work}/cpu_{name}.json"))
for name in ("largest", "largest_200"):
    res["clicks_" + name] = json.load(open(f"{work}/clicks_{name}.json"))
cpu = lambda name: res["cpu_" + name]["program"]["percent_of_one_core"]
floor = (cpu("floor") + cpu("floor_end")) / 2
res["floor_percent"] = floor
res["ratio_to_floor"] = {name: cpu(name) / floor for name in views}
json.dump(res, open(out, "w"), indent=1)
print()
what = {"floor": "the floor, qiv72floor.exe (port and frames, no panel), at the start",
        "startup": "start-up display, settings window closed",
        "largest": "largest display, settings window open",
        "largest_200": "largest display at 200 %, settings window open",
        "floor_end": "the floor again, at the end"}
for name in ("floor",) + views + ("floor_end",):
    print(f"CPU, {what[name]}:")
    for proc, v in res["cpu_" + name].items():
        s = v["per_second"]
        print(f"  {proc:10s} {v['percent_of_one_core']:5.2f} % of one core over {v['seconds']:.0f} s"
              f"  (per second: median {s['median']:.1f}, 10-90 % {s['p10']:.1f}-{s['p90']:.1f}, max {s['max']:.1f})")
medians = []
for name in ("largest", "largest_200"):
    c = res["clicks_" + name]
    l = c["latency_ms"]
    medians.append(l["median"])
    print(f"Click to wire, {name}, {l['n']} of {c['clicks']} clicks ({c['missing']} not found):")
    print(f"  median {l['median']:.1f} ms = {l['median'] / frame:.2f} frame times;"
          f" 10-90 % {l['p10']:.1f}-{l['p90']:.1f} ms; min {l['min']:.1f}, max {l['max']:.1f} ms")
print(f"The program as a multiple of the floor ({floor:.2f} % of one core, mean of start and end):")
for name in views:
    print(f"  {name:12s} {res['ratio_to_floor'][name]:4.2f} x")
limits = {"startup": 1.5, "largest": 2.0, "largest_200": 2.0}
verdict = lambda ok: "met" if ok else "MISSED"
print("Targets: " + "; ".join(f"{n} within {l} x the floor: {verdict(res['ratio_to_floor'][n] <= l)}"
                              for n, l in limits.items()) +
      f"; click-to-wire median under 1.5 frame times ({1.5 * frame:.1f} ms): {verdict(max(medians) < 1.5 * frame)}")
PY
say "results in $RESULTS"
