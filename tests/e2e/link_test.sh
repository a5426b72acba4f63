#!/usr/bin/env bash
# The link as the user sees it in the title: ONLINE within half a second of
# the first paint (the port opened, settled and the first frame in),
# OFFLINE 0.8 to 1.2 s after the cable is pulled, ONLINE again when it is
# back, offline function choice while the unit is away, and Exit within a
# second while online and while offline.
source "$QIV_ROOT/tools/e2e/e2e_lib.sh"
e2e_init link

e2e_sim 2 --function dual-mono
e2e_ini "COMPort=COM2" "SafeMode=0" "HelpLanguage=1" "WinPos=40,840,40,320"

# The title shows "No Operation" at the first paint, when the port's open
# starts off the window's thread; the open, the line's settling (200 ms)
# and the first frame (within 42 ms) follow. The title watcher runs from
# before the start: one started when the window is up may come after the
# short "No Operation" on a busy machine.
starts=$E2E_WORK/start_titles.txt
"$WINE" "$DRIVE_EXE" watch-title 'Z:'"$starts" $E2E_START_MS >/dev/null 2>&1 8>&- &
watcher=$!
E2E_PIDS+=("$watcher")
wait_file_line "$starts" 'no window' $E2E_WAIT_S || fail "the title watcher did not start"
e2e_start
drive_ok wait-title "Dual Mono Remote Control - ONLINE" $E2E_START_MS
wait_file_line "$starts" 'Dual Mono Remote Control - ONLINE' $E2E_WAIT_S || fail "the title watcher saw no ONLINE"
kill "$watcher"
# From the first "No Operation" seen to ONLINE; when the watcher was held
# back over the whole "No Operation", from its last sight of the title
# before (an upper bound).
online=$(awk -F'\t' '/No Operation/ && !since { since = $1 }
    /Dual Mono Remote Control - ONLINE/ { print $1 - (since ? since : $3); exit }' "$starts")
say "ONLINE $online ms after the first paint"
[ "$online" -le 500 ] || fail "ONLINE took $online ms (limit 500): $(tr '\t\n' ' ;' <"$starts")"
expect_client_size 799x252 $E2E_WAIT_MS

# Pull the cable: the title turns OFFLINE on the third silent timer tick.
# The watcher samples the title every 2 ms. When a busy machine held it back
# around the change for more than 50 ms, the time of the change is not known
# well enough: the cable goes back in for another try.
watch=$E2E_WORK/titles.txt
latency=
for try in 1 2 3 4 5; do
    rm -f "$watch"
    "$WINE" "$DRIVE_EXE" watch-title 'Z:'"$watch" $E2E_WAIT_MS >/dev/null 2>&1 8>&- &
    watcher=$!
    E2E_PIDS+=("$watcher")
    wait_file_line "$watch" 'ONLINE' $E2E_WAIT_S || fail "title watcher did not start"
    sleep 0.3
    unplug=$(now_ms)
    kill -USR1 "$SIM_PID"
    wait_file_line "$watch" 'OFFLINE' $E2E_WAIT_S || fail "watcher saw no OFFLINE title"
    kill "$watcher"
    read -r offline_at blind <<<"$(awk -F'\t' '/OFFLINE/ { print $1, $1 - $3; exit }' "$watch")"
    [ "$blind" -le 50 ] && { latency=$((offline_at - unplug)); break; }
    say "the title watcher was held back $blind ms around OFFLINE; again"
    kill -USR2 "$SIM_PID"
    drive_ok wait-title "Dual Mono Remote Control - ONLINE" $E2E_WAIT_MS
done
[ -n "$latency" ] || fail "the title watcher was held back at every try"
say "OFFLINE $latency ms after the unplug"
# 800 to 1200 ms after the last frame; the last frame ends up to 42 ms
# around the signal, and the title is sampled every 2 ms.
[ "$latency" -ge 740 ] && [ "$latency" -le 1300 ] || fail "OFFLINE after $latency ms, expected 0.8 to 1.2 s"
grep -q 'Dual Mono Remote Control - OFFLINE : new.c72' "$watch" || fail "OFFLINE title wrong: $(tail -n 1 "$watch")"

# Offline, the user picks the function to edit; it shows within a tick.
drive_ok command CMD_OFFLINE_STEREO
drive_ok wait-title "Stereo Remote Control - OFFLINE" $E2E_WAIT_MS
expect_client_size 799x234 $E2E_WAIT_MS

# Exit while offline is quick (checked on a second start below); first,
# the cable comes back and the unit's function wins again.
kill -USR2 "$SIM_PID"
drive_ok wait-title "Dual Mono Remote Control - ONLINE" $E2E_WAIT_MS
say "back ONLINE after the cable returned"

drive_ok exit-time $E2E_WAIT_MS
say "Exit while online took $DRIVEN ms"
[ "$DRIVEN" -le 1000 ] || fail "Exit took $DRIVEN ms while online"

# Exit while the unit is silent.
e2e_start
drive_ok wait-title "ONLINE" $E2E_START_MS
kill -USR1 "$SIM_PID"
drive_ok wait-title "OFFLINE" $E2E_WAIT_MS
drive_ok exit-time $E2E_WAIT_MS
say "Exit while offline took $DRIVEN ms"
[ "$DRIVEN" -le 1000 ] || fail "Exit took $DRIVEN ms while offline"
say "PASS"
