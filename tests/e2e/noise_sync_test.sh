#!/usr/bin/env bash
# A sync word in noise (a wrong device on the port, an adapter being pulled)
# must not switch the device function: only a frame whose sum holds may. The
# unit here is a replayed line: Dual Mono frames, then noise holding the
# Analyser's sync word and three seconds of silence, then frames again. The
# title stays Dual Mono through OFFLINE and back, the unsaved mark stays,
# and the mode refresh asks no question about leaving the function.
source "$QIV_ROOT/tools/e2e/e2e_lib.sh"
e2e_init noise_sync

LINE=$E2E_WORK/line.cap
/usr/bin/python3 - "$LINE" <<'PY'
import sys
frame = bytearray(160)
frame[0:4] = b"7836"  # Dual Mono's sync word as the wire carries it
total = sum(frame[4 * w] | frame[4 * w + 1] << 8 | frame[4 * w + 2] << 16 for w in range(39)) & 0xFFFFFF
frame[156:159] = total.to_bytes(3, "little")
noise = bytes([0x01, 0x9c]) + b"7646" + bytes([0x05, 0x00, 0x33])  # the Analyser's sync word amid noise
period = 50000
with open(sys.argv[1], "w") as f:
    f.write("QIV72 capture 1\n")
    t = 0
    for _ in range(40):
        f.write("%d %s\n" % (t, frame.hex()))
        t += period
    f.write("%d %s\n" % (t, noise.hex()))
    t += 3000000  # silence: the program goes OFFLINE
    for _ in range(20):
        f.write("%d %s\n" % (t, frame.hex()))
        t += period
PY

e2e_sim 2 --replay "$LINE"
e2e_ini "COMPort=COM2" "SafeMode=1" "HelpLanguage=1" "WinPos=40,840,40,320"
e2e_start
drive_ok wait-title "Dual Mono Remote Control - ONLINE : new.c72" $E2E_START_MS
mark_unsaved

# Two rounds of the line: each silence follows the foreign sync word.
for round in 1 2; do
    drive_ok wait-title "Dual Mono Remote Control - OFFLINE : new.c72*" $E2E_WAIT_MS
    drive_ok wait-title "Dual Mono Remote Control - ONLINE : new.c72*" $E2E_WAIT_MS
    say "round $round: the title stayed Dual Mono through the silence after the noise"
done
drive message-box "Previous data are still not saved." 500 >/dev/null &&
    fail "the noise's sync word made the mode refresh ask about leaving the function"
drive_ok title
[[ "$DRIVEN" == *"Dual Mono Remote Control - ONLINE : new.c72*" ]] || fail "title at the end: $DRIVEN"
say "PASS"
