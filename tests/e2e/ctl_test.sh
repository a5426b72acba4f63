#!/usr/bin/env bash
# qiv72ctl.exe, the Windows console build, under Wine against the simulated
# unit: status on the default port COM2, and put on COM12 (a port only the
# device namespace "\\.\COM12" opens); without --port the window program's
# port from its settings file; values and files refused with exit 2; the
# unit on COM12's line through ser2net, by socket:// and rfc2217://. No
# display: a console program.
source "$QIV_ROOT/tools/e2e/e2e_lib.sh"
e2e_prepare ctl
CTL_EXE=$QIV_WIN_BIN/qiv72ctl.exe
[ -f "$CTL_EXE" ] || fail "no $CTL_EXE (make win)"
rm -f "$WINEPREFIX/dosdevices/com12"

# ctl ARGS...: runs the tool; its stdout without carriage returns in OUT,
# stderr in ERR_FILE, the exit code in RC.
ERR_FILE=$E2E_WORK/ctl.err
ctl() {
    OUT=$(DISPLAY= QIV72_PORT= "$WINE" "$CTL_EXE" "$@" 2>"$ERR_FILE" 8>&-)
    RC=$?
    OUT=${OUT//$'\r'/}
}

# No settings file: the window program's own default, COM2.
rm -f "$INI" "$WINDOWS_DIR/QEN72.INI"
e2e_sim 2 --function dual-mono --speed 2
ctl status
[ "$RC" -eq 0 ] || fail "status ended with $RC: $(cat "$ERR_FILE")"
printf '%s\n' "$OUT" >"$E2E_WORK/status.txt"
grep -qx 'Function=Dual Mono' "$E2E_WORK/status.txt" || fail "status: no function line"
grep -qx 'Link=ONLINE' "$E2E_WORK/status.txt" || fail "status: not ONLINE"
for m in 1 16; do
    want=$(grep "^Memory $m=" "$STATE_FILE")
    grep -qxF "$want" "$E2E_WORK/status.txt" || fail "status: memory $m is not '$want'"
done
say "status: $(grep -c = "$E2E_WORK/status.txt") lines, as the unit has them"

# put on COM12: a setup file with three changed values, one off the
# wire's grid.
e2e_sim 12 --function dual-mono --speed 2
STATE12=$STATE_FILE
cat >"$E2E_WORK/new.c72" <<'SETUP'
QIV-72 Dual Mono Configuration
Comment=from Wine
Low Cut Frequency Left=123.000000
Expander Ratio Left=3.260000
Phase Invert Right=1.000000
WinPos=100,200,100,200
SETUP
ctl --port COM12 put "Z:$E2E_WORK/new.c72"
[ "$RC" -eq 0 ] || fail "put ended with $RC: $(cat "$ERR_FILE")"
expect_file_line "$STATE12" '^Low Cut Frequency Left=123$' $E2E_WAIT_S
expect_file_line "$STATE12" '^Expander Ratio Left=3.3$' $E2E_WAIT_S
expect_file_line "$STATE12" '^Phase Invert Right=1$' $E2E_WAIT_S
say "put on COM12: the unit holds the file"

# get twice: the second replaces the first (written beside, then renamed).
for i in 1 2; do
    ctl --port COM12 get "Z:$E2E_WORK/got"
    [ "$RC" -eq 0 ] || fail "get $i ended with $RC: $(cat "$ERR_FILE")"
done
grep -qx 'Low Cut Frequency Left=123.000000' "$E2E_WORK/got.c72" || fail "get: the file lacks the put value"
[ -z "$(ls "$E2E_WORK" | grep part)" ] || fail "get left a partial file"

# Without --port: the port of the window program's settings file.
mkdir -p "$(dirname "$INI")"
printf '[Settings]\r\nAlwaysTop=0\r\nCOMPort=COM12\r\n' >"$INI"
ctl status Dither
[ "$RC" -eq 0 ] || fail "status without --port ended with $RC: $(cat "$ERR_FILE")"
[ "$OUT" = "Dither=off" ] || fail "status Dither printed '$OUT'"
ctl set "Sample Rate=48"
[ "$RC" -eq 0 ] || fail "set Sample Rate=48 ended with $RC: $(cat "$ERR_FILE")"
expect_file_line "$STATE12" '^Sample Rate=2$' $E2E_WAIT_S
ctl set "Input Select Left=7"
[ "$RC" -eq 2 ] || fail "set Input Select Left=7 ended with $RC, not 2"
printf 'QIV-72 Dual Mono Configuration\nDelay Time Left=0x20\n' >"$E2E_WORK/bad.c72"
ctl put "Z:$E2E_WORK/bad.c72"
[ "$RC" -eq 2 ] || fail "put of a bad file ended with $RC, not 2"
grep -q 'bad.c72:2: Delay Time Left: not a number' "$ERR_FILE" || fail "put: no line number: $(cat "$ERR_FILE")"
grep -q '^Input Select Left=0$' "$STATE12" || fail "a refusal changed the unit"
rm -f "$INI"
say "the settings file's port, labels by number, refusals with exit 2"

# The same unit behind ser2net, as a machine room's serial device server.
source "$QIV_ROOT/tools/e2e/ser2net_lib.sh"
raw=$(free_port) telnet=$(free_port)
ser2net_config "$E2E_WORK/ser2net.yaml" "$(readlink -f "$WINEPREFIX/dosdevices/com12")" "$raw" "$telnet"
ser2net -n -u -c "$E2E_WORK/ser2net.yaml" -P "$E2E_WORK/ser2net.pid" >"$E2E_WORK/ser2net.out" 2>&1 8>&- &
E2E_SIM_PIDS+=("$!")
both_listening() { port_listening "$raw" && port_listening "$telnet"; }
wait_until "$E2E_WAIT_MS" "ser2net listening" both_listening || fail "ser2net did not listen"
ctl --port "socket://127.0.0.1:$raw" status Dither
[ "$RC" -eq 0 ] || fail "status through ser2net's raw accepter ended with $RC: $(cat "$ERR_FILE")"
[ "$OUT" = "Dither=off" ] || fail "status Dither through ser2net printed '$OUT'"
ctl --port "rfc2217://127.0.0.1:$telnet" set "Low Cut Frequency Left=150"
[ "$RC" -eq 0 ] || fail "set through ser2net's Telnet accepter ended with $RC: $(cat "$ERR_FILE")"
expect_file_line "$STATE12" '^Low Cut Frequency Left=150$' $E2E_WAIT_S
say "through ser2net: socket:// and rfc2217://"

ctl --port COM9 --timeout 1 status
[ "$RC" -eq 3 ] || fail "a missing port ended with $RC, not 3"
grep -q 'port COM9' "$ERR_FILE" || fail "no message about COM9: $(cat "$ERR_FILE")"
say "passed"
