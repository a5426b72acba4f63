#!/usr/bin/env bash
# The web remote served by qiv72rc.exe itself, turned on by its QEN72.INI
# keys, with the tokens of %APPDATA%\QIV-72 and clients on this machine:
# the API reads what the panel shows; a PATCH reaches the unit and shows on
# the panel with the unsaved mark; a click on the desktop panel reaches a
# live client within a second; the view-only token may not change
# anything; OSC, turned on by its own key, sets a value that reaches the
# unit and the panel; the title and the dialog count the clients, the
# dialog shows the URLs and the OSC port; Exit with two clients connected
# closes their sockets and ends within a second.
source "$QIV_ROOT/tools/e2e/e2e_lib.sh"
source "$QIV_ROOT/tools/e2e/panel_lib.sh"
source "$QIV_ROOT/tools/e2e/ser2net_lib.sh"
e2e_init web_remote
CLIENT=$QIV_ROOT/tests/e2e/serve_client.py
CONTROL=control-token-0123456789abcdefXYZ
VIEW=view-token-0123456789abcdefXYZ
mkdir -p "$APPDATA_DIR/QIV-72"
printf '%s\r\n' "$CONTROL" >"$APPDATA_DIR/QIV-72/token"
printf '%s\r\n' "$VIEW" >"$APPDATA_DIR/QIV-72/view-token"
PORT=$(free_port)
OSC=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
URL="http://127.0.0.1:$PORT/?token=$CONTROL"
VIEW_URL="http://127.0.0.1:$PORT/?token=$VIEW"

# client URL ARGS...: the status in STATUS, the body in BODY.
client() {
    local out
    out=$(python3 "$CLIENT" "$@") || fail "serve_client.py $*: $out"
    STATUS=$(head -n 1 <<<"$out")
    BODY=$(tail -n +2 <<<"$out")
}
json_true() { python3 -c "import json, sys; j = json.loads(sys.stdin.read()); sys.exit(0 if ($1) else 1)" <<<"$BODY"; }

e2e_sim 2 --function dual-mono
e2e_ini "COMPort=COM2" "SafeMode=0" "HelpLanguage=1" "WinPos=40,840,40,320" "WebRemote=1" \
    "WebRemoteListen=127.0.0.1:$PORT" "WebRemoteOsc=127.0.0.1:$OSC"
e2e_start
drive_ok wait-title "Dual Mono Remote Control - ONLINE : new.c72" $E2E_START_MS
expect_file_line "$STATE_FILE" '^Expander Threshold Left=-50$' $E2E_WAIT_S
ping_watch_start 300000

serving() { port_listening "$PORT"; }
wait_until "$E2E_WAIT_MS" "the program serving" serving || fail "nothing listens on 127.0.0.1:$PORT"
client "$URL" get /api/units/1/settings
[ "$STATUS" = 200 ] && json_true 'j["Expander Threshold Left"] == -50 and j["Low Cut Frequency Left"] == 50' ||
    fail "the API does not read what the panel shows: $STATUS ${BODY:0:300}"
client "$VIEW_URL" patch /api/units/1/settings '{"Expander Threshold Left": -45}'
[ "$STATUS" = 403 ] || fail "a change with the view-only token answered $STATUS: $BODY"
say "the API reads the panel's values; the view-only token may not change them"

client "$URL" patch /api/units/1/settings '{"Expander Threshold Left": -40}'
[ "$STATUS" = 200 ] || fail "PATCH answered $STATUS: $BODY"
expect_file_line "$STATE_FILE" '^Expander Threshold Left=-40$' $E2E_WAIT_S
drive_ok wait-title "new.c72*" $E2E_WAIT_MS
render_panel dualmono "$E2E_WORK/expected.png" 9=-40
shot_until "$E2E_WORK/after_patch.png" regions_same "$E2E_WORK/after_patch.png" "$E2E_WORK/expected.png" "270 30 50 10"
expect_region_same "$E2E_WORK/after_patch.png" "$E2E_WORK/expected.png" 270 30 50 10 "the threshold field"
say "a PATCH reached the unit and shows on the panel, the setup marked unsaved"

# The web app's panel view: the program serves its own panel's pixels, the
# same as qiv72render draws for the unit's values.
client "$URL" get /api/units/1/panel
[ "$STATUS" = 200 ] && json_true 'any(r["name"] == "Expander Threshold Left" and r["value"] == -40
    for p in j["panels"] for r in p["records"])' || fail "the panel view's description: $STATUS ${BODY:0:300}"
convert "$E2E_WORK/expected.png" -crop 50x10+270+30 +repage -alpha on rgba:"$E2E_WORK/expected.rgba"
python3 - "$CONTROL" "$PORT" "$E2E_WORK/expected.rgba" <<'PY' || fail "the panel view's pixels differ from qiv72render's"
import http.client, sys
token, port, expected = sys.argv[1], int(sys.argv[2]), open(sys.argv[3], "rb").read()
conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
conn.request("GET", "/api/units/1/panel.rgba?panel=0&rects=270,30,50,10", headers={"Authorization": "Bearer " + token})
reply = conn.getresponse()
got = reply.read()
rgb = lambda b: bytes(x for i, x in enumerate(b) if i % 4 != 3)
sys.exit(0 if reply.status == 200 and rgb(got) == rgb(expected) else 1)
PY
say "the web app's panel view draws the threshold field as qiv72render does"

# OSC from liblo's oscsend, an OSC implementation not ours.
if command -v oscsend >/dev/null; then
    oscsend 127.0.0.1 "$OSC" /qiv72/1/expander/threshold_left f -35.0 || fail "oscsend"
    expect_file_line "$STATE_FILE" '^Expander Threshold Left=-35$' $E2E_WAIT_S
    render_panel dualmono "$E2E_WORK/expected_osc.png" 9=-35
    shot_until "$E2E_WORK/after_osc.png" regions_same "$E2E_WORK/after_osc.png" "$E2E_WORK/expected_osc.png" "270 30 50 10"
    expect_region_same "$E2E_WORK/after_osc.png" "$E2E_WORK/expected_osc.png" 270 30 50 10 "the threshold field"
    say "oscsend set Expander Threshold Left: the unit and the panel have -35"
else
    say "no oscsend (apt-get install liblo-tools): OSC not tried"
fi

# A click on "Expander Link L/R" (260, 160) puts it on; a live client
# hears of it within a second of the click.
python3 "$CLIENT" "$URL" watch /api/units/1/live "Expander Link L/R" true >"$E2E_WORK/watch.out" 2>&1 8>&- &
E2E_PIDS+=("$!")
wait_file_line "$E2E_WORK/watch.out" '^ready$' $E2E_WAIT_S || fail "the live client did not connect: $(cat "$E2E_WORK/watch.out")"
clicked=$(now_ms)
panel_click 265 165
wait_file_line "$E2E_WORK/watch.out" '^[0-9]+$' $E2E_WAIT_S || fail "the click did not reach the live client: $(cat "$E2E_WORK/watch.out")"
heard=$(tail -n 1 "$E2E_WORK/watch.out")
expect_file_line "$STATE_FILE" '^Expander Link L/R=1$' $E2E_WAIT_S
say "the desktop click reached the live client $((heard - clicked)) ms after the click began"
[ $((heard - clicked)) -le 1000 ] || fail "the desktop click took $((heard - clicked)) ms to reach the live client"

# Two clients: the title and the dialog count them; Exit closes their
# sockets.
for n in 1 2; do
    python3 "$CLIENT" "$URL" hold /api/units/1/live >"$E2E_WORK/hold$n.out" 2>&1 8>&- &
    E2E_PIDS+=("$!")
    wait_file_line "$E2E_WORK/hold$n.out" '^ready$' $E2E_WAIT_S || fail "live client $n did not connect: $(cat "$E2E_WORK/hold$n.out")"
done
drive_ok wait-title "new.c72* - 2 remote clients" $E2E_WAIT_MS
say "the title: $(drive title)"
# Options > Web Remote... shows the URLs with the token files' tokens and
# counts the clients; Cancel changes nothing.
drive_ok command CMD_WEB_REMOTE
drive_ok wait-dialog "Web Remote" $E2E_WAIT_MS
drive_ok get-text "Web Remote" IDC_WEB_REMOTE_URL
[ "$DRIVEN" = "$URL" ] || fail "the dialog's URL is '$DRIVEN', not '$URL'"
drive_ok get-text "Web Remote" IDC_WEB_REMOTE_VIEW_URL
[ "$DRIVEN" = "$VIEW_URL" ] || fail "the dialog's view-only URL is '$DRIVEN'"
drive_ok get-text "Web Remote" IDC_WEB_REMOTE_OSC_PORT
[ "$DRIVEN" = "$OSC" ] || fail "the dialog's OSC port is '$DRIVEN', not $OSC"
drive_ok wait-text "Web Remote" IDC_WEB_REMOTE_CLIENTS "Clients connected: 2" $E2E_WAIT_MS
drive_ok text-fit "Web Remote"
drive_ok click "Web Remote" IDCANCEL
drive_ok wait-no-dialog "Web Remote" $E2E_WAIT_MS
say "the Web Remote dialog shows both URLs and the two clients"

drive_ok exit-time $E2E_WAIT_MS
say "Exit with two clients connected took $DRIVEN ms"
[ "$DRIVEN" -le 1000 ] || fail "Exit took $DRIVEN ms"
for n in 1 2; do
    wait_file_line "$E2E_WORK/hold$n.out" '^(close|eof|reset) ' $E2E_WAIT_S || fail "client $n still connected"
    grep -q '^close ' "$E2E_WORK/hold$n.out" || fail "client $n's socket was not closed cleanly: $(cat "$E2E_WORK/hold$n.out")"
done
say "both clients' sockets were closed with a close frame"
ping_watch_end
say "PASS"
