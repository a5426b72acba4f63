#!/usr/bin/env bash
# The program's pictures in docs/, photographed under Wine and Xvfb against
# the simulated unit with the end-to-end harness (a prefix of its own under
# QIV_E2E_DIR, on a Wine desktop big enough for the 200 % panel):
#   window_dual_mono.png    the whole window, Dual Mono online
#   panel_dual_mono.png     its panel, and at Panel Size 150 % and 200 %
#   panel_dual_mono_150.png
#   panel_dual_mono_200.png
#   help_window.png         the help beside VALUEIN of Expander Threshold Left
#   panel_stereo.png        after a boot into Stereo
#   panel_analyser.png      after a boot into the Analyser: 30 bands, medium size
# Usage: wine_shots.sh OUT_DIR (inputs as for e2e_lib.sh).
E2E_PREFIX_NAME=prefix_shots
E2E_SCREEN=2048x1400x24
E2E_DESKTOP=2000x1300
source "$QIV_ROOT/tools/e2e/e2e_lib.sh"
source "$QIV_ROOT/tools/e2e/panel_lib.sh"
OUT=${1:?usage: wine_shots.sh OUT_DIR}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
e2e_init screenshots

# The meters show programme for a moment before each photograph.
settle() { sleep 1.5; }

shot_window() {
    drive_ok window-rect
    local l t r b
    read -r l t r b <<<"$DRIVEN"
    import -window root -crop "$((r - l))x$((b - t))+$l+$t" +repage "$OUT/$1" || fail "could not photograph $1"
    say "$OUT/$1"
}
shot_panel() {
    panel_shot "$OUT/$1"
    say "$OUT/$1"
}

e2e_sim 2 --function dual-mono --boot-pause 500
e2e_ini "COMPort=COM2" "SafeMode=0" "HelpLanguage=1" "WinPos=40,840,40,320" \
    "Analyser Type Select=6.000000" "Analyser Size=1.000000"
e2e_start
drive_ok wait-title "Dual Mono Remote Control - ONLINE : new.c72" $E2E_START_MS
expect_file_line "$STATE_FILE" '^Expander Threshold Left=-50$' $E2E_WAIT_S
settle
shot_window window_dual_mono.png
shot_panel panel_dual_mono.png

drive_ok command CMD_PANEL_SIZE_150
expect_client_size 1198x378 $E2E_WAIT_MS
settle
shot_panel panel_dual_mono_150.png
drive_ok command CMD_PANEL_SIZE_200
expect_client_size 1598x504 $E2E_WAIT_MS
settle
shot_panel panel_dual_mono_200.png
drive_ok command CMD_PANEL_SIZE_100
expect_client_size 799x252 $E2E_WAIT_MS

# VALUEIN on "Expander Threshold Left" (panel point 295, 35), its Help: the
# main window, the dialog and the help window. With the main window at the
# desktop's right edge the help opens below it, which makes a compact picture.
drive_ok window-rect
read -r ml mt mr mb <<<"$DRIVEN"
drive_ok move-window $((${E2E_DESKTOP%x*} - (mr - ml))) "$mt"
click_caption
panel_origin
panel_click 295 35 2
drive_ok wait-dialog "Input Value" $E2E_WAIT_MS
drive_ok click "Input Value" IDC_HELP_BUTTON
drive_ok wait-class-title QIVHelpClass "QIV-72 Help - Expander" $E2E_WAIT_MS
settle
drive_ok class-rects QIVHelpClass $E2E_WAIT_MS
read -r _ _ _ _ hl ht hr hb <<<"$DRIVEN"
drive_ok window-rect
read -r ml mt mr mb <<<"$DRIVEN"
l=$((ml < hl ? ml : hl)) t=$((mt < ht ? mt : ht)) r=$((mr > hr ? mr : hr)) b=$((mb > hb ? mb : hb))
import -window root -crop "$((r - l))x$((b - t))+$l+$t" +repage "$OUT/help_window.png" ||
    fail "could not photograph the help"
say "$OUT/help_window.png"
drive_ok click "Input Value" IDCANCEL
drive_ok wait-no-dialog "Input Value" $E2E_WAIT_MS
drive_ok close-class QIVHelpClass
drive wait-window-count QIVHelpClass 0 $E2E_WAIT_MS >/dev/null

drive_ok command CMD_BOOT_STEREO
drive_ok wait-title "Stereo Remote Control - ONLINE" $E2E_WAIT_MS
expect_client_size 799x234 $E2E_WAIT_MS
settle
shot_panel panel_stereo.png

drive_ok command CMD_BOOT_ANALYSER
drive_ok wait-title "Audio Analyser - ONLINE" $E2E_WAIT_MS
expect_client_size 717x289 $E2E_WAIT_MS
settle
shot_panel panel_analyser.png

drive_ok exit-time $E2E_WAIT_MS
