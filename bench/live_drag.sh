#!/usr/bin/env bash
# The live program answering continuously: a drag held for DRAG_SECONDS
# (default 10) on "Expander Threshold Left" in Dual Mono, against qiv72sim
# at wire pace (a 160-byte frame every 41.7 ms), the mouse moving up and
# down all the while so that every frame's answer carries a new value.
# Measures the CPU of the program's process and of wineserver over the drag
# (bench/live_measure.py drag), the answers per second the unit got and the
# time from each frame's last byte to the answer's last byte at the unit
# (bench/answer_delay.py), and in each round the floor (bench/floor_lib.sh)
# against a Dual Mono unit for as long, of which the drag is given as a
# multiple.
#
# Run by `make bench-live` after the Analyser measurements; shares their
# prefix and lock. DRAG_BUILDS="NAME=DIR ..." compares builds (each DIR
# holds a qiv72rc.exe and qivdrive.exe), DRAG_ROUNDS rounds (default 3) of
# each, taking turns, so that the machine's load falls on all alike;
# without it, the build under test (QIV_WIN_BIN) alone. Summary on stdout
# (medians over the rounds), every round in
# build/native/e2e/live_drag/results.json.
E2E_PREFIX_NAME=prefix_bench
source "$QIV_ROOT/tools/e2e/e2e_lib.sh"
source "$QIV_ROOT/tools/e2e/panel_lib.sh"
source "$QIV_ROOT/bench/floor_lib.sh"
DRAG_SECONDS=${DRAG_SECONDS:-10}
DRAG_ROUNDS=${DRAG_ROUNDS:-3}
DRAG_BUILDS=${DRAG_BUILDS:-"this=$QIV_WIN_BIN"}
MEASURE=$QIV_ROOT/bench/live_measure.py

e2e_init live_drag
RESULTS=$E2E_WORK/results.json

for build in $DRAG_BUILDS; do
    [ -f "${build#*=}/qiv72rc.exe" ] && [ -f "${build#*=}/qivdrive.exe" ] || fail "no program in ${build#*=}"
done

# drag_round NAME DIR ROUND: a fresh unit and program of that build, online,
# the held drag measured, the program ended.
drag_round() {
    local name=$1 dir=$2 round=$3 program server
    PROGRAM_EXE=$dir/qiv72rc.exe
    DRIVE_EXE=$dir/qivdrive.exe
    rm -f "$E2E_WORK/host2.log" "$E2E_WORK/frames2.log"
    e2e_sim 2 --function dual-mono --host-log-clock --frame-log "$E2E_WORK/frames2.log"
    e2e_ini "COMPort=COM2" "SafeMode=0" "HelpLanguage=1" "WinPos=40,840,40,320"
    e2e_start
    drive_ok wait-title "Dual Mono Remote Control - ONLINE" $E2E_START_MS
    sleep 3  # start-up settles (fonts, bitmaps, the first layouts)
    PANEL_X=
    panel_point 295 35
    program=$(prefix_pid 'qiv72rc.exe') || fail "no process of qiv72rc.exe"
    server=$(prefix_pid 'wineserver') || fail "no wineserver"
    say "$name, round $round: a drag held for $DRAG_SECONDS s"
    python3 "$MEASURE" drag "$SX" "$SY" "$DRAG_SECONDS" "$HOST_LOG" "program=$program" "wineserver=$server" \
        >"$E2E_WORK/drag_${name}_$round.json" || fail "drag measurement failed"
    python3 "$QIV_ROOT/bench/answer_delay.py" "$E2E_WORK/frames2.log" "$HOST_LOG" \
        $(python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); print(d["from"], d["to"])' \
            "$E2E_WORK/drag_${name}_$round.json") >"$E2E_WORK/delay_${name}_$round.txt"
    drive_ok exit-time $E2E_WAIT_MS
    "$WINESERVER" -k >/dev/null 2>&1 8>&-
    kill -TERM "$SIM_PID" 2>/dev/null
    wait "$SIM_PID" 2>/dev/null
}

for round in $(seq 1 "$DRAG_ROUNDS"); do
    floor_cpu dual-mono "$DRAG_SECONDS" "$E2E_WORK/floor_$round.json"
    for build in $DRAG_BUILDS; do
        drag_round "${build%%=*}" "${build#*=}" "$round"
    done
done

python3 - "$E2E_WORK" "$RESULTS" "$DRAG_SECONDS" $DRAG_BUILDS <<'PY'
import glob, json, statistics, sys
work, out, seconds, builds = sys.argv[1], sys.argv[2], sys.argv[3], [b.split("=", 1)[0] for b in sys.argv[4:]]
res = {"floor": [json.load(open(f)) for f in sorted(glob.glob(f"{work}/floor_*.json"))]}
floors = [r["program"]["percent_of_one_core"] for r in res["floor"]]
for name in builds:
    rounds = []
    for f in sorted(glob.glob(f"{work}/drag_{name}_*.json")):
        r = json.load(open(f))
        count, median, p99 = open(f.replace("/drag_", "/delay_").replace(".json", ".txt")).read().split()
        r["answer_delay_ms"] = {"median": float(median), "p99": float(p99)}
        rounds.append(r)
    res[name] = rounds
json.dump(res, open(out, "w"), indent=1)
print()
print(f"A drag held for {seconds} s in Dual Mono (medians over the rounds; each round's figure in brackets):")
print(f"  the floor  {statistics.median(floors):5.2f} % of one core [{', '.join(f'{x:.2f}' for x in floors)}]")
for name in builds:
    rounds = res[name]
    prog = [r["cpu"]["program"]["percent_of_one_core"] for r in rounds]
    server = [r["cpu"]["wineserver"]["percent_of_one_core"] for r in rounds]
    answers = [r["answers_per_second"] for r in rounds]
    delay = [r["answer_delay_ms"]["median"] for r in rounds]
    p99 = [r["answer_delay_ms"]["p99"] for r in rounds]
    fmt = lambda v: ", ".join(f"{x:.2f}" for x in v)
    ratio = [p / f for p, f in zip(prog, floors)]
    print(f"  {name:10s} program {statistics.median(prog):5.2f} % of one core [{fmt(prog)}],"
          f" {statistics.median(ratio):4.2f} x the floor [{fmt(ratio)}];"
          f" wineserver {statistics.median(server):5.2f} % [{fmt(server)}];"
          f" answers {statistics.median(answers):4.1f}/s [{fmt(answers)}];"
          f" frame to answer at the unit {statistics.median(delay):.1f} ms [{fmt(delay)}],"
          f" 99th percentile {statistics.median(p99):.1f} ms [{fmt(p99)}]")
PY
say "results in $RESULTS"
