#!/usr/bin/env bash
# qiv72ctl.exe serve, the Windows build's web remote server, under Wine
# against two simulated units, one on COM2 and one behind ser2net
# (socket://), reached from this machine as a browser or a script would:
# the URL with its token first on stdout and the tokens kept in
# %APPDATA%\QIV-72; both units ONLINE in the list; a change that reaches
# the unit; nothing without the token; the live snapshot on a WebSocket. Then what the Windows build lacks or cannot do under Wine: no
# TLS (refused as a usage error), and DNS-SD on the network said once to be
# unavailable while the server carries on. No display: a console program.
source "$QIV_ROOT/tools/e2e/e2e_lib.sh"
source "$QIV_ROOT/tools/e2e/ser2net_lib.sh"
e2e_prepare serve
CTL_EXE=$QIV_WIN_BIN/qiv72ctl.exe
[ -f "$CTL_EXE" ] || fail "no $CTL_EXE (make win)"
CLIENT=$QIV_ROOT/tests/e2e/serve_client.py
TOKENS=$APPDATA_DIR/QIV-72
rm -rf "$TOKENS"

# serve_start NAME ARGS...: qiv72ctl.exe serve in the background, its
# stdout in NAME.out and stderr in NAME.err (carriage returns kept).
serve_start() {
    local name=$1
    shift
    DISPLAY= QIV72_PORT= QIV72_TOKEN= "$WINE" "$CTL_EXE" serve "$@" \
        >"$E2E_WORK/$name.out" 2>"$E2E_WORK/$name.err" 8>&- &
    E2E_PIDS+=("$!")
}
# The first line of NAME.out once serve is serving.
serve_url() {
    wait_until "$E2E_START_MS" "$1 serving" file_has_line "$E2E_WORK/$1.err" 'serving until Ctrl\+C' ||
        fail "$1 did not start serving: $(tr -d '\r' <"$E2E_WORK/$1.err")"
    head -n 1 "$E2E_WORK/$1.out" | tr -d '\r'
}
# client ARGS...: serve_client.py against $URL; its first line (the status)
# in STATUS, the rest in BODY.
client() {
    local out
    out=$(python3 "$CLIENT" "$URL" "$@") || fail "serve_client.py $*: $out"
    STATUS=$(head -n 1 <<<"$out")
    BODY=$(tail -n +2 <<<"$out")
}
# json_true EXPR: EXPR holds for the JSON in BODY (as `j`).
json_true() { python3 -c "import json, sys; j = json.loads(sys.stdin.read()); sys.exit(0 if ($1) else 1)" <<<"$BODY"; }

e2e_sim 12 --function stereo --speed 2
raw=$(free_port) telnet=$(free_port)
ser2net_config "$E2E_WORK/ser2net.yaml" "$(readlink -f "$WINEPREFIX/dosdevices/com12")" "$raw" "$telnet"
ser2net -n -u -c "$E2E_WORK/ser2net.yaml" -P "$E2E_WORK/ser2net.pid" >"$E2E_WORK/ser2net.out" 2>&1 8>&- &
E2E_SIM_PIDS+=("$!")
wait_until "$E2E_WAIT_MS" "ser2net listening" port_listening "$raw" || fail "ser2net did not listen"
e2e_sim 2 --function dual-mono --speed 2
serve_start serve --unit "Rack A=COM2" --unit "Booth=socket://127.0.0.1:$raw" --listen 127.0.0.1:0
URL=$(serve_url serve)
[[ "$URL" =~ ^http://127\.0\.0\.1:[0-9]+/\?token=[0-9A-Za-z_-]+$ ]] || fail "the first line is not the URL: '$URL'"
[ -f "$TOKENS/token" ] && [ -f "$TOKENS/view-token" ] || fail "no token files in %APPDATA%\\QIV-72: $(ls "$TOKENS" 2>&1)"
[ "${URL##*token=}" = "$(head -n 1 "$TOKENS/token" | tr -d '\r')" ] || fail "the URL's token is not the one in $TOKENS/token"
grep -q 'view only' "$E2E_WORK/serve.err" || fail "no view-only URL: $(cat "$E2E_WORK/serve.err")"
say "serving: $URL; tokens in %APPDATA%\\QIV-72"

units_online() {
    client get /api/units
    [ "$STATUS" = 200 ] &&
        json_true '[(u["name"], u["port"], u["function"], u["online"]) for u in j] == [("Rack A", "COM2", "Dual Mono", True),
                   ("Booth", "socket://127.0.0.1:'"$raw"'", "Stereo", True)]'
}
wait_until "$E2E_WAIT_MS" "units ONLINE in /api/units" units_online || fail "the units are not ONLINE: $STATUS $BODY"

client get /api/units --no-token
[ "$STATUS" = 401 ] || fail "without a token /api/units answered $STATUS"
client live /api/units/1/live --no-token
[ "$STATUS" = 401 ] || fail "without a token the WebSocket upgrade answered $STATUS"
say "both units ONLINE (COM2, socket://); 401 without the token (HTTP and WebSocket)"

client patch "/api/units/Rack%20A/settings" '{"Low Cut Frequency Left": 150, "Phase Invert Right": true}'
[ "$STATUS" = 200 ] || fail "PATCH answered $STATUS: $BODY"
expect_file_line "$STATE_FILE" '^Low Cut Frequency Left=150$' $E2E_WAIT_S
expect_file_line "$STATE_FILE" '^Phase Invert Right=1$' $E2E_WAIT_S
say "PATCH: the unit holds both values"

# A new live client's first message is the snapshot, which takes the
# change once the unit's thread has seen it.
live_snapshot() {
    client live /api/units/1/live
    [ "$STATUS" = 101 ] || fail "the WebSocket upgrade answered $STATUS"
    [ "$(head -n 1 <<<"$BODY")" = text ] || fail "the first live message is $(head -n 1 <<<"$BODY")"
    BODY=$(tail -n +2 <<<"$BODY")
    json_true 'j["type"] == "snapshot" and j["settings"]["Low Cut Frequency Left"] == 150 and j["online"] is True'
}
wait_until "$E2E_WAIT_MS" "live snapshot with the change" live_snapshot ||
    fail "the first live message is not the unit's snapshot with the change: ${BODY:0:400}"
say "live: the snapshot, with the changed value"

# This build has no TLS: a usage error naming it, before anything listens.
DISPLAY= QIV72_PORT= "$WINE" "$CTL_EXE" serve --port COM2 --listen 127.0.0.1:0 --tls-cert Z:/tmp/c.pem \
    --tls-key Z:/tmp/k.pem >"$E2E_WORK/tls.out" 2>"$E2E_WORK/tls.err" 8>&-
rc=$?
[ "$rc" -eq 2 ] || fail "--tls-cert ended with $rc, not 2"
grep -q 'this build has no TLS' "$E2E_WORK/tls.err" || fail "--tls-cert: no word of TLS: $(cat "$E2E_WORK/tls.err")"
[ ! -s "$E2E_WORK/tls.out" ] || fail "--tls-cert printed a URL: $(cat "$E2E_WORK/tls.out")"
say "--tls-cert: refused with exit code 2"

# On the network: Wine has no DnsServiceRegister; serve says so once and
# serves on (a unit on a port that is not there is retried quietly).
serve_start network --port COM9 --listen 0.0.0.0:0
NETWORK_URL=$(serve_url network)
[ "$(grep -c 'DNS-SD' "$E2E_WORK/network.err")" -eq 1 ] || fail "DNS-SD not said once: $(cat "$E2E_WORK/network.err")"
grep -q 'DNS-SD: not announced' "$E2E_WORK/network.err" || fail "no word of DNS-SD: $(cat "$E2E_WORK/network.err")"
URL=$NETWORK_URL
client get /api/units
[ "$STATUS" = 200 ] && json_true 'j[0]["port"] == "COM9" and j[0]["online"] is False' ||
    fail "the server on the network does not answer: $STATUS $BODY"
say "on the network: $(grep 'DNS-SD' "$E2E_WORK/network.err" | tr -d '\r'); serving on"
say "passed"
