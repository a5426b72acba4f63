// The main window: its class, its procedure with one handler per message,
// the commands of the menus and accelerators, the link supervision on the
// 400 ms timer, the title, and the values the rest of the program reaches
// it by. Everything here runs on the user-interface thread.
#pragma once

#include <windows.h>

#include "link/port_result.h"
#include "link/unit_session.h"
#include "panel/analyser_settings_win32.h"
#include "panel/panel_shell_win32.h"

inline constexpr char MainClassName[] = "QIVRCClass";
inline constexpr char InitialTitle[] = "QIV-72 Remote Control Tool";
inline constexpr int MainWindowWidth = 802;
inline constexpr int MainWindowHeight = 277;
inline constexpr UINT_PTR SupervisionTimerId = 1;

// Process-wide shell values (user-interface thread only).
extern HINSTANCE MainInstance;
extern HWND MainWindow;
// The window's MainMenu, remembered at the first paint; null before.
extern HMENU MainMenuHandle;

// The program's one unit: everything of its link, its requests and its
// edit history. Started by StartMainUnit with the program's seams.
extern UnitSession MainUnit;
// What the panels get from the program: MainUnit, the program's one drag,
// the mode refresh, the dialog centring and the help.
extern const PanelShell MainPanelShell;
// The analyser settings window over MainPanelShell, at the position the
// settings keep.
extern AnalyserSettingsWindowState AnalyserSettingsPanel;

// Starts MainUnit with the serial port, the panels and the title as its
// seams.
void StartMainUnit();

// Shows the device function and the link state in the window's title (also
// the link's title seam).
void UpdateWindowTitle();

// Opens the help at `topic` (0: the contents) over `owner`: brought to the
// front for the main window; a dialog keeps the activation and its typing.
void OpenHelp(HWND owner, int topic);

// Opens the setup file at `path` (full, UTF-8) as "Open Setup File" does,
// into the function it is for, once the link has shown whether a unit
// answers (app/setup_open_request.h): from the command line, or handed
// over by a second start.
void RequestSetupOpen(const char* path);

bool RegisterMainWindowClass(HINSTANCE instance);
HWND CreateMainWindow(HINSTANCE instance);
LRESULT CALLBACK MainWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

// Asks about unsaved data when Safe File Mode is on; when the program may
// close, disconnects the link and returns true.
bool ConfirmClose(HWND window);

// Connects to the port of the settings, closing the current one: the port
// is opened off this thread, `pauseMs` from now, and connected when the
// open reports back. When it cannot be opened, the user is told once and
// the program then retries quietly until it opens.
void ConnectChosenPort(HWND window, DWORD pauseMs);

// The link has a port, is opening one or retrying one: a port change
// connects at once.
bool PortInUse();

// Tells the user what a failure of the serial port means for them, in a
// message box owned by `window` where the program always showed it there.
// Success, and failures the user is not told about, show nothing.
void TellPortResult(HWND window, const PortResult& result);

