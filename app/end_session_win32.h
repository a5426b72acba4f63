// Logoff, shutdown and the restarts of Windows Update: the end of the
// session asks about an unsaved setup as Exit does, and writes QEN72.INI,
// which the program would otherwise never get to write.
#pragma once

#include <windows.h>

// WM_QUERYENDSESSION: the unsaved-setup question of Exit, while Windows
// shows why the program holds the session up. TRUE when the session may end.
LRESULT OnQueryEndSession(HWND window);

// WM_ENDSESSION: when the session does end, the port is let go and the
// settings file written; the process may be ended right after.
LRESULT OnEndSession(HWND window, WPARAM ending);
