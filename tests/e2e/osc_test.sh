#!/usr/bin/env bash
# qiv72ctl serve --osc against a simulated unit, driven by Debian's liblo
# tools (oscsend) as an independent OSC implementation and by a small
# subscriber of our own (osc_client.py): oscsend sets Expander Threshold
# Left and the unit and the API have it, by value, by norm and by name; the
# subscriber gets a change made through the API, a meter blob every frame
# and its answers, and nothing once its subscription has expired; GET /osc
# describes the addresses with the token only; a sender outside
# --osc-allow changes nothing.
set -u
QIV_ROOT=${QIV_ROOT:?} QIV_SIM=${QIV_SIM:?} QIV_CTL=${QIV_CTL:?} QIV_E2E_DIR=${QIV_E2E_DIR:?}
CLIENT=$QIV_ROOT/tests/e2e/osc_client.py
WORK=$QIV_E2E_DIR/osc
CEILING_MS=30000
rm -rf "$WORK"
mkdir -p "$WORK"
PIDS=()
trap 'for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null' EXIT

say() { printf '[osc] %s\n' "$*"; }
fail() {
    say "FAIL: $*"
    for f in "$WORK"/*.err; do [ -f "$f" ] && sed 's/^/  | /' "$f" | tail -n 20; done
    exit 1
}
command -v oscsend >/dev/null || { say "SKIP: no oscsend (apt-get install liblo-tools)"; exit 77; }
now_ms() { date +%s%3N; }
# wait_until WHAT COMMAND...: polls COMMAND until it holds.
wait_until() {
    local what=$1 end=$(($(now_ms) + CEILING_MS))
    shift
    until "$@"; do
        [ "$(now_ms)" -lt "$end" ] || fail "no $what within $((CEILING_MS / 1000)) s"
        sleep 0.05
    done
}
free_udp_port() { python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
state_is() { grep -Eqx "$1" "$WORK/state.txt"; }
# api METHOD PATH [BODY]: STATUS and BODY of a request with the token.
api() {
    local out
    out=$(python3 - "$URL" "$@" <<'EOF'
import http.client, sys, urllib.parse
url, method, path = sys.argv[1:4]
body = sys.argv[4] if len(sys.argv) > 4 else None
parts = urllib.parse.urlsplit(url)
token = urllib.parse.parse_qs(parts.query)["token"][0]
headers = {} if path.endswith("?no-token") else {"Authorization": "Bearer " + token}
conn = http.client.HTTPConnection("127.0.0.1", parts.port, timeout=30)
conn.request(method, path.replace("?no-token", ""), body=body, headers=headers)
r = conn.getresponse()
print(r.status)
print(r.read().decode())
EOF
    ) || fail "api $*"
    STATUS=$(head -n 1 <<<"$out")
    BODY=$(tail -n +2 <<<"$out")
}
json_true() { python3 -c "import json, sys; j = json.loads(sys.stdin.read()); sys.exit(0 if ($1) else 1)" <<<"$BODY"; }
threshold_is() {
    api GET /api/units/1/settings
    [ "$STATUS" = 200 ] && json_true "j['Expander Threshold Left'] == $1"
}

# serve_start NAME ARGS...: serve on the unit in the background, its URL in URL.
serve_start() {
    local name=$1
    shift
    HOME=$WORK QIV72_TOKEN= "$QIV_CTL" serve --port "$WORK/unit" --listen 127.0.0.1:0 "$@" \
        >"$WORK/$name.out" 2>"$WORK/$name.err" &
    SERVE_PID=$!
    PIDS+=("$SERVE_PID")
    wait_until "$name serving" grep -q 'serving until Ctrl+C' "$WORK/$name.err"
    URL=$(head -n 1 "$WORK/$name.out")
    unit_online() { api GET /api/units && json_true 'j[0]["online"] is True and j[0]["function"] == "Dual Mono"'; }
    wait_until "unit ONLINE" unit_online
}
serve_stop() {
    kill -INT "$SERVE_PID"
    wait "$SERVE_PID" 2>/dev/null
}

"$QIV_SIM" --link "$WORK/unit" --state-file "$WORK/state.txt" --function dual-mono --quiet \
    >"$WORK/sim.out" 2>"$WORK/sim.err" &
PIDS+=("$!")
wait_until "simulator" test -L "$WORK/unit" -a -s "$WORK/state.txt"

OSC=$(free_udp_port)
serve_start serve --osc "$OSC"
grep -q "OSC on udp://127.0.0.1:$OSC" "$WORK/serve.err" || fail "serve does not name its OSC port: $(cat "$WORK/serve.err")"
say "serving: $URL, OSC on 127.0.0.1:$OSC"

# By value (dB, as a float), by norm across the range, by name with a
# label; the unit takes each and the API gives it.
oscsend 127.0.0.1 "$OSC" /qiv72/1/expander/threshold_left f -40.0 || fail "oscsend"
wait_until "Expander Threshold Left=-40 at the unit" state_is 'Expander Threshold Left=-40(\.0)?'
wait_until "-40 through the API" threshold_is -40
oscsend 127.0.0.1 "$OSC" /qiv72/1/expander/threshold_left/norm f 1.0 || fail "oscsend /norm"
api GET "/api/units/1/settings?describe=1"
MAX=$(python3 -c "import json, sys; print(json.load(sys.stdin)['Expander Threshold Left']['max'])" <<<"$BODY")
wait_until "the norm's top ($MAX) through the API" threshold_is "$MAX"
oscsend 127.0.0.1 "$OSC" /qiv72/1/set ss "Input Select Left" "Mic" || fail "oscsend /set"
wait_until "Input Select Left Mic through the API" eval 'api GET /api/units/1/settings && json_true "j[\"Input Select Left\"] == \"Mic\""'
say "oscsend: the threshold at -40 dB and at the norm's top ($MAX dB), Input Select Left by name: the unit has them"

python3 "$CLIENT" "$OSC" "$URL" feedback | sed 's/^/[osc] /'
[ "${PIPESTATUS[0]}" = 0 ] || fail "the subscriber"

api GET /osc
[ "$STATUS" = 200 ] && json_true 'j["CONTENTS"]["qiv72"]["CONTENTS"]["1"]["CONTENTS"]["expander"]["CONTENTS"]["threshold_left"]["TYPE"] == "f"' ||
    fail "GET /osc: $STATUS ${BODY:0:300}"
api GET "/osc?HOST_INFO"
json_true "j['OSC_PORT'] == $OSC and j['OSC_TRANSPORT'] == 'UDP'" || fail "GET /osc?HOST_INFO: $BODY"
api GET "/osc?no-token"
[ "$STATUS" = 401 ] || fail "GET /osc without the token answered $STATUS"
say "GET /osc: the address space (OSCQuery) and HOST_INFO with the token, 401 without"
serve_stop

# Only 10.99.0.0/16 may send: this machine's oscsend changes nothing. The
# API's change after it has gone to the unit and back, later than the
# OSC message would have.
serve_start allow --osc "127.0.0.1:$OSC" --osc-allow 10.99.0.0/16
api PATCH /api/units/1/settings '{"Expander Threshold Left": -50}'
oscsend 127.0.0.1 "$OSC" /qiv72/1/expander/threshold_left f -20.0 || fail "oscsend"
api PATCH /api/units/1/settings '{"Input Select Left": "Line"}'
[ "$STATUS" = 200 ] || fail "PATCH: $STATUS $BODY"
threshold_is -50 && state_is 'Expander Threshold Left=-50(\.0)?' || fail "a sender outside --osc-allow changed the threshold: $BODY"
say "--osc-allow 10.99.0.0/16: 127.0.0.1's message changed nothing"
serve_stop
say "passed"
