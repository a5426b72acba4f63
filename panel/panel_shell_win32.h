// What the panels need from the window program around them: handed to the
// panel dispatcher with every message, and to the windows and dialogs the
// panels open. The program keeps one for as long as its windows live; every
// member must be set.
#pragma once

#include <windows.h>

struct AnalyserPlaces;
struct PanelDragState;
struct UnitSession;

struct PanelShell {
    UnitSession* session;  // the unit whose records the panels show and edit
    PanelDragState* drag;  // the program's one drag, shared by all its panels
    // Where the analyser panel shows the analyser display, as its last
    // paint laid it out.
    AnalyserPlaces* analyserPlaces;
    // Keeps the menu and the windows in step with the unit (the mode
    // refresh); runs before every drawing pass.
    void (*refreshModeState)();
    // Centres a dialog over its owner.
    void (*centerDialog)(HWND dialog);
    // Opens the help at `topic` (0: the contents) over `owner`.
    void (*openHelp)(HWND owner, int topic);
};
