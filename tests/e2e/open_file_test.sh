#!/usr/bin/env bash
# A setup file named on the command line, as a double-click on it starts the
# program: the program loads it once the unit answers; a second start hands
# its file (named relative to its own folder) to the running copy, which
# asks about unsaved data as File > Open does and loads it; a file of
# another function than the unit's loads nothing and says why; /help shows
# the help. With no unit attached the file's own function is chosen offline
# and the file loaded.
source "$QIV_ROOT/tools/e2e/e2e_lib.sh"
source "$QIV_ROOT/tests/e2e/setup_common.sh"
e2e_init open_file

FIRST=$E2E_WORK/first.c72
printf 'QIV-72 Dual Mono Configuration\r\nComment=first\r\nDelay Time Left=12.5\r\nDither=2\r\nFull Bypass=0\r\n' >"$FIRST"
mkdir "$E2E_WORK/other folder"
SECOND=$E2E_WORK/other\ folder/second.c72
printf 'QIV-72 Dual Mono Configuration\nComment=second\nDelay Time Left=30\nLow Cut Frequency Left=120\n' >"$SECOND"
STEREO=$E2E_WORK/mix.s72
printf 'QIV-72 Stereo Configuration\nComment=mix\nLow Cut Frequency=80\nDither=1\n' >"$STEREO"

e2e_sim 2 --function dual-mono
e2e_ini "COMPort=COM2" "SafeMode=1" "HelpLanguage=1" "WinPos=40,840,40,320"
e2e_start "$(win_path "$FIRST")"
drive_ok wait-title "Dual Mono Remote Control - ONLINE : first.c72" $E2E_START_MS
expect_unit_equals "$FIRST" 3 $E2E_WAIT_S
say "the file named on the command line reached the unit"

# A second start from another folder: the running copy asks, then loads.
set_comment "changed"
drive_ok wait-title "ONLINE : first.c72*" $E2E_WAIT_MS
(cd "$E2E_WORK/other folder" && "$WINE" "$PROGRAM_EXE" second.c72 >"$E2E_WORK/second.out" 2>&1 8>&-) &
SECOND_START=$!
E2E_PIDS+=("$SECOND_START")
drive_ok answer "Current data are still not saved." IDNO $E2E_WAIT_MS
[[ "$DRIVEN" == "QIV-72 RC|"* ]] || fail "question caption: $DRIVEN"
drive_ok wait-title "Dual Mono Remote Control - ONLINE : second.c72" $E2E_WAIT_MS
expect_unit_equals "$SECOND" 2 $E2E_WAIT_S
wait "$SECOND_START" || fail "the second start ended with $?"
drive_ok window-count QIVRCClass
[ "$DRIVEN" = 1 ] || fail "$DRIVEN main windows after the second start"
say "a second start handed its file to the running copy, which asked and loaded it"

# A Stereo file while the unit runs Dual Mono changes nothing.
"$WINE" "$PROGRAM_EXE" "$(win_path "$STEREO")" >"$E2E_WORK/stereo.out" 2>&1 8>&- || fail "the third start failed"
drive_ok answer "is a Stereo setup, and the unit runs Dual Mono." IDOK $E2E_WAIT_MS
drive_ok title
[[ "$DRIVEN" == *"ONLINE : second.c72" ]] || fail "title after the Stereo file: $DRIVEN"
grep -q '^Dither=2$' "$STATE_FILE" || fail "the Stereo file changed the unit: $(grep '^Dither' "$STATE_FILE")"
say "a Stereo file was refused while the unit runs Dual Mono"

# The Start menu's help entry starts the program with /help.
"$WINE" "$PROGRAM_EXE" /help >"$E2E_WORK/help.out" 2>&1 8>&- || fail "the start with /help failed"
drive_ok wait-class-title QIVHelpClass "QIV-72 Help - Contents" $E2E_WAIT_MS
drive_ok exit-time $E2E_WAIT_MS
say "/help showed the help's contents"

# No unit: the file's own function, offline.
pull_cable
e2e_start "$(win_path "$STEREO")"
drive_ok wait-title "Stereo Remote Control - OFFLINE : mix.s72" $E2E_START_MS
drive_ok exit-time $E2E_WAIT_MS
say "PASS"
