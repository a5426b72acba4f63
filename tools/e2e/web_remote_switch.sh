#!/usr/bin/env bash
# web_remote_switch.sh on|off: the running program's web remote turned on
# or off as the user does it, in Options > Web Remote... with OK; returns
# once the dialog has closed (the server has started or stopped by then).
# For the browser tests against the window program (tests/web); needs WINE,
# DRIVE_EXE, WINEPREFIX and DISPLAY as the end-to-end harness sets them.
set -eu
drive() { "$WINE" "$DRIVE_EXE" "$@" >/dev/null; }
drive command CMD_WEB_REMOTE
drive wait-dialog "Web Remote" 60000
drive check "Web Remote" IDC_WEB_REMOTE_ON "$([ "$1" = on ] && echo 1 || echo 0)"
drive click "Web Remote" IDOK
drive wait-no-dialog "Web Remote" 60000
