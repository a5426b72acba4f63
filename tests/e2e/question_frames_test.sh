#!/usr/bin/env bash
# The unit boots into Stereo while the Dual Mono setup is unsaved: the mode
# refresh asks "Previous data are still not saved." after the frame that
# showed the change has been handled, not inside it, so frames go on being
# read while the question is open and the title stays ONLINE (it went
# OFFLINE after 1.2 s while the event thread waited on the question).
source "$QIV_ROOT/tools/e2e/e2e_lib.sh"
e2e_init question_frames

FRAMES=$E2E_WORK/frames.log
e2e_sim 2 --function dual-mono --boot-pause 300 --frame-log "$FRAMES"
e2e_ini "COMPort=COM2" "SafeMode=1" "HelpLanguage=1" "WinPos=40,840,40,320"
e2e_start
drive_ok wait-title "Dual Mono Remote Control - ONLINE : new.c72" $E2E_START_MS
mark_unsaved

drive_ok command CMD_BOOT_STEREO
drive_ok message-box "Previous data are still not saved." $E2E_WAIT_MS
# Two and a half seconds of frames with the question open: far beyond the
# 1.2 s after which a program that reads none calls the link lost.
sent=$(wc -l <"$FRAMES")
frames_since() { [ $(($(wc -l <"$FRAMES") - sent)) -ge "$1" ]; }
wait_until $E2E_WAIT_MS "60 frames with the question open" frames_since 60 || fail "the unit sent too few frames"
drive_ok title
[[ "$DRIVEN" == *"Stereo Remote Control - ONLINE"* ]] || fail "with the question open the title is $DRIVEN"
drive_ok answer "Previous data are still not saved." IDNO $E2E_WAIT_MS
drive_ok wait-title "Stereo Remote Control - ONLINE : new.s72" $E2E_WAIT_MS
[[ "$DRIVEN" != *"*"* ]] || fail "No left the unsaved mark: $DRIVEN"
say "frames were read while the question was open; No cleared the mark"
say "PASS"
