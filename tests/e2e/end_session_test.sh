#!/usr/bin/env bash
# Logoff, shutdown and the restarts of Windows Update (wineboot
# --end-session sends WM_QUERYENDSESSION and WM_ENDSESSION as a logoff
# does): with Safe File Mode on and the setup unsaved, the program asks as
# at Exit; Cancel keeps the session and the program; No lets the session end
# with QEN72.INI written.
source "$QIV_ROOT/tools/e2e/e2e_lib.sh"
e2e_init end_session

e2e_sim 2 --function dual-mono
e2e_ini "COMPort=COM2" "SafeMode=1" "HelpLanguage=1" "AlwaysTop=0" "WinPos=40,840,40,320"
e2e_start
drive_ok wait-title "Dual Mono Remote Control - ONLINE : new.c72" $E2E_START_MS
mark_unsaved
# A setting only the end of the session can bring into the file.
drive_ok command CMD_ALWAYS_ON_TOP

end_session() {
    "$WINE" wineboot --end-session >"$E2E_WORK/wineboot.out" 2>&1 8>&- &
    ENDER=$!
}

end_session
drive_ok answer "Current data are still not saved." IDCANCEL $E2E_WAIT_MS
[[ "$DRIVEN" == "QIV-72 RC|"* ]] || fail "question caption: $DRIVEN"
wait "$ENDER" || true
drive_ok ping $E2E_WAIT_MS
drive_ok title
[[ "$DRIVEN" == *"new.c72*" ]] || fail "after Cancel the title is $DRIVEN"
grep -q 'AlwaysTop=1' "$INI" && fail "the settings file was written although the session went on"
say "Cancel at the question kept the session and the unsaved setup"

end_session
drive_ok answer "Current data are still not saved." IDNO $E2E_WAIT_MS
wait_until $E2E_WAIT_MS "QEN72.INI written" grep -q 'AlwaysTop=1' "$INI" ||
    fail "the settings file was not written at the end of the session: $(tr '\r\n' '  ' <"$INI")"
wait "$ENDER" || true
say "No at the question let the session end with QEN72.INI written"
say "PASS"
