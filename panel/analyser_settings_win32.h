// The analyser settings window (class "ANASetClass"): a tool window owned by
// the main window whose client area is the analyser settings panel, drawn
// and edited by the panel dispatcher with the analyser settings table. At
// most one exists; it opens where the last one was closed. User-interface
// thread only.
#pragma once

#include <windows.h>

#include "model/screen_geometry.h"

struct PanelShell;

// The program's analyser settings window, kept by the program: it must
// outlive every window it opens.
struct AnalyserSettingsWindowState {
    const PanelShell* shell;  // the panels' shell; the window edits its session
    ScreenPoint* position;    // where a new window opens and an ending one leaves its position
    HWND window;              // the open window, null when there is none
};

// Registers the window class; a failure is not reported (the command then
// opens nothing).
bool RegisterAnalyserSettingsClass(HINSTANCE instance);

// The "Analyser Settings" command (F2): creates the window when the unit
// runs the Analyser and there is none, and shows and fits an existing one
// again. The unit is the shell's session.
void ShowAnalyserSettingsWindow(HWND owner, AnalyserSettingsWindowState& state);

// Fits an open window again to its panel at the zoom decided anew (after a
// change of the Panel Size choice).
void RefitAnalyserSettingsWindow(const AnalyserSettingsWindowState& state);

// Destroys the window when one is open (the mode refresh, when the function
// leaves the Analyser, and the end of the program).
void DestroyAnalyserSettingsWindow(const AnalyserSettingsWindowState& state);
