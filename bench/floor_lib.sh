# The floor of the live measurements, sourced after e2e_lib.sh:
# qiv72floor.exe (bench/floor) opens the simulated port with the program's
# own link code, reads, checks and answers every frame and draws nothing.
# What it costs is what Wine, the port and the frame path cost on the
# machine at hand; bench/live_analyser.sh and bench/live_drag.sh give the
# program as a multiple of it, measured in the same run.
#
# Inputs (environment): QIV_FLOOR_EXE, else qiv72floor.exe in QIV_WIN_BIN.
FLOOR_EXE=${QIV_FLOOR_EXE:-$QIV_WIN_BIN/qiv72floor.exe}

# floor_cpu FUNCTION SECONDS FILE: a fresh unit in that device function
# (dual-mono, analyser) and the floor, online (its window's title says so);
# the CPU of the floor's process and of Wine's helpers over SECONDS, as
# live_measure.py cpu writes it (the floor as "program"), into FILE.
floor_cpu() {
    local function=$1 seconds=$2 file=$3 floor server desktop
    # This build's driver, whatever build was driven before.
    local DRIVE_EXE=$QIV_WIN_BIN/qivdrive.exe
    [ -f "$FLOOR_EXE" ] || fail "no floor at $FLOOR_EXE"
    e2e_sim 2 --function "$function"
    "$WINE" "$FLOOR_EXE" COM2 >"$E2E_WORK/floor.out" 2>&1 8>&- &
    E2E_PIDS+=("$!")
    drive_ok wait-window-title "QIV-72 floor - ONLINE" $E2E_START_MS
    sleep 3  # as the program's start-up
    floor=$(prefix_pid 'qiv72floor.exe') || fail "no process of qiv72floor.exe"
    server=$(prefix_pid 'wineserver') || fail "no wineserver"
    desktop=$(prefix_pid 'explorer.exe') || desktop=
    say "the floor ($function): measuring CPU for $seconds s"
    python3 "$QIV_ROOT/bench/live_measure.py" cpu "$seconds" "program=$floor" "wineserver=$server" \
        ${desktop:+"explorer=$desktop"} "Xvfb=$E2E_XVFB_PID" >"$file" || fail "CPU measurement of the floor failed"
    "$WINESERVER" -k >/dev/null 2>&1 8>&-
    kill -TERM "$SIM_PID" 2>/dev/null
    wait "$SIM_PID" 2>/dev/null
}
