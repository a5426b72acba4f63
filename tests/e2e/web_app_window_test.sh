#!/usr/bin/env bash
# The web app's browser tests (tests/web, Chromium) run against the window
# program: qiv72rc.exe under Wine serving the web remote, turned on by its
# QEN72.INI keys. Before them, the web remote's TCP port is held by another
# program at start: the title and the Web Remote dialog say so, and the
# program serves by itself once the port is free. After them, a COM port
# chosen in the program shows in the unit's list and in a new live client.
# Window messages are answered within a second throughout.
source "$QIV_ROOT/tools/e2e/e2e_lib.sh"
source "$QIV_ROOT/tools/e2e/ser2net_lib.sh"
e2e_init web_app_window
[ -x "${QIV_NODE:-}" ] && [ -d "$QIV_ROOT/tests/web/node_modules/playwright-core" ] ||
    skip_loudly "no node or playwright-core (make deps)"
[ -x "${CHROMIUM:-/usr/bin/chromium}" ] || skip_loudly "no Chromium (make deps)"
CLIENT=$QIV_ROOT/tests/e2e/serve_client.py
CONTROL=control-token-0123456789abcdefXYZ
VIEW=view-token-0123456789abcdefXYZ
mkdir -p "$APPDATA_DIR/QIV-72"
printf '%s\r\n' "$CONTROL" >"$APPDATA_DIR/QIV-72/token"
printf '%s\r\n' "$VIEW" >"$APPDATA_DIR/QIV-72/view-token"
PORT=$(free_port)
URL="http://127.0.0.1:$PORT/?token=$CONTROL"

# Another program listens on the web remote's port.
python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen()
print("listening", flush=True); time.sleep(3600)' "$PORT" >"$E2E_WORK/holder.out" 2>&1 8>&- &
HOLDER_PID=$!
E2E_PIDS+=("$HOLDER_PID")
expect_file_line "$E2E_WORK/holder.out" '^listening' $E2E_WAIT_S

# A second unit on COM3 for the port change at the end; the tests' unit on
# COM2 (SIM_PID, STATE_FILE) with a control file for its own knobs.
e2e_sim 3 --function dual-mono
STATE3=$STATE_FILE
e2e_sim 2 --function dual-mono --control "$E2E_WORK/unit.control"
e2e_ini "COMPort=COM2" "SafeMode=0" "HelpLanguage=1" "WinPos=40,840,40,320" "WebRemote=1" \
    "WebRemoteListen=127.0.0.1:$PORT"
e2e_start
drive_ok wait-title "Dual Mono Remote Control - ONLINE : new.c72 - web remote not serving" $E2E_START_MS
ping_watch_start 900000
drive_ok command CMD_WEB_REMOTE
drive_ok wait-dialog "Web Remote" $E2E_WAIT_MS
drive_ok wait-text "Web Remote" IDC_WEB_REMOTE_STATE "Not serving: cannot listen on 127.0.0.1:$PORT: another program uses this port" $E2E_WAIT_MS
drive_ok text-fit "Web Remote"
drive_ok get-text "Web Remote" IDC_WEB_REMOTE_STATE
say "the port taken: the title says \"$(drive title | sed 's/.*new.c72//')\", the dialog: $DRIVEN"
drive_ok click "Web Remote" IDCANCEL
drive_ok wait-no-dialog "Web Remote" $E2E_WAIT_MS

kill "$HOLDER_PID"
wait "$HOLDER_PID" 2>/dev/null
drive_ok wait-title-not "web remote not serving" $E2E_WAIT_MS
wait_until "$E2E_WAIT_MS" "the program serving" port_listening "$PORT" || fail "nothing listens on 127.0.0.1:$PORT"
say "the port free again: the program serves by itself"

export WINE DRIVE_EXE CHROMIUM=${CHROMIUM:-/usr/bin/chromium}
QIV72_BASE="http://127.0.0.1:$PORT/" QIV72_TOKEN=$CONTROL QIV72_VIEW_TOKEN=$VIEW QIV72_STATE=$STATE_FILE \
    QIV72_CONTROL=$E2E_WORK/unit.control QIV72_SIM_PID=$SIM_PID \
    QIV72_SWITCH="bash $QIV_ROOT/tools/e2e/web_remote_switch.sh" \
    "$QIV_NODE" --test "$QIV_ROOT/tests/web/web.test.mjs" 8>&- || fail "the browser tests failed against the window program"
say "the browser tests passed against the window program"

# COM3 chosen in the program: the unit's list and a new live client name it.
drive_ok command CMD_COM_PORT
drive_ok wait-dialog "COM-Port Select" $E2E_WAIT_MS
drive_ok items "COM-Port Select" IDC_PORT_LIST
[ "$(sed -n 3p <<<"$DRIVEN")" = COM3 ] || fail "the port list is: $DRIVEN"
drive_ok select "COM-Port Select" IDC_PORT_LIST 2
drive_ok click "COM-Port Select" IDOK
drive_ok wait-no-dialog "COM-Port Select" $E2E_WAIT_MS
drive_ok wait-title "Dual Mono Remote Control - ONLINE" $E2E_WAIT_MS
units_on_com3() {
    python3 "$CLIENT" "$URL" get /api/units >"$E2E_WORK/units.out" 2>&1 &&
        python3 -c 'import json, sys; l = open(sys.argv[1]).read().split("\n", 1)
sys.exit(0 if l[0] == "200" and json.loads(l[1])[0]["port"] == "COM3" and json.loads(l[1])[0]["online"] else 1)' "$E2E_WORK/units.out"
}
wait_until "$E2E_WAIT_MS" "the unit's list on COM3" units_on_com3 || fail "GET /api/units after the port change: $(cat "$E2E_WORK/units.out")"
python3 "$CLIENT" "$URL" live /api/units/1/live >"$E2E_WORK/live.out" 2>&1 || fail "live: $(cat "$E2E_WORK/live.out")"
grep -q '"port":"COM3"' "$E2E_WORK/live.out" || fail "a new live client's snapshot: $(head -c 300 "$E2E_WORK/live.out")"
say "after choosing COM3 the unit's list and a new live client name COM3"

drive_ok exit-time $E2E_WAIT_MS
say "Exit took $DRIVEN ms"
ping_watch_end
say "PASS"
