#!/usr/bin/env bash
# A setup file in a folder whose name lies outside the system's code page
# (Greek and Cyrillic letters; Wine's ANSI code page here is a Western one):
# a setup saved there through the save dialog, opened again and saved in
# place.
source "$QIV_ROOT/tools/e2e/e2e_lib.sh"
source "$QIV_ROOT/tests/e2e/setup_common.sh"
e2e_init setup_folder

FOLDER=$E2E_WORK/Ρύθμιση_Пульт
mkdir -p "$FOLDER"
e2e_sim 2 --function dual-mono
e2e_ini "COMPort=COM2" "SafeMode=1" "HelpLanguage=1" "WinPos=40,840,40,320"
e2e_start
drive_ok wait-title "Dual Mono Remote Control - ONLINE : new.c72" $E2E_START_MS

set_comment "stage left"
drive_ok wait-title "new.c72*" $E2E_WAIT_MS
drive_ok command CMD_SAVE_SETUP
file_dialog "Save As" "$FOLDER/stage"
wait_until $E2E_WAIT_MS "stage.c72 written" test -f "$FOLDER/stage.c72" ||
    fail "stage.c72 was not written in $(basename "$FOLDER"): $(ls "$FOLDER" | tr '\n' ' ')"
drive_ok wait-title "ONLINE : stage.c72" $E2E_WAIT_MS
grep -qx 'Comment=stage left' "$FOLDER/stage.c72" || fail "stage.c72: $(head -n 2 "$FOLDER/stage.c72")"
say "the save dialog wrote stage.c72 in the folder $(basename "$FOLDER")"

set_comment "changed"
drive_ok wait-title "ONLINE : stage.c72*" $E2E_WAIT_MS
drive_ok command CMD_OPEN_SETUP
drive_ok answer "Current data are still not saved." IDNO $E2E_WAIT_MS
file_dialog "Open" "$FOLDER/stage.c72"
drive_ok wait-title-not "stage.c72*" $E2E_WAIT_MS
drive_ok title
[[ "$DRIVEN" == *"ONLINE : stage.c72"* ]] || fail "after the open the title is $DRIVEN"
# Saved again without a dialog: the path kept for it still names the folder.
rm -f "$FOLDER/stage.c72"
drive_ok command CMD_SAVE_SETUP
wait_until $E2E_WAIT_MS "stage.c72 saved again" test -f "$FOLDER/stage.c72" || fail "Save did not write stage.c72 again"
grep -qx 'Comment=stage left' "$FOLDER/stage.c72" || fail "the opened file's comment was not read back"
say "stage.c72 opened from there and saved again in place"
say "PASS"
