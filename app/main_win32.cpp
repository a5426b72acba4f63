// qiv72rc.exe: start-up and the message loop.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <initializer_list>
#include <iterator>
#include <string>

#include "app/help_window.h"
#include "app/main_window.h"
#include "app/shell_state.h"
#include "app/utf8_win32.h"
#include "model/param_tables.h"
#include "panel/analyser_settings_win32.h"
#include "resources/resource_ids.h"

namespace {

constexpr int ClassNameMax = 40;
constexpr UINT HandOverTimeoutMs = 5000;

// A running copy: the first top-level window whose class is the main
// window's, compared without regard to case.
HWND FindRunningCopy() {
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        char name[ClassNameMax + 1] = {};
        GetClassNameA(w, name, sizeof name);
        if (lstrcmpiA(name, MainClassName) == 0) return w;
    }
    return nullptr;
}

void BringRunningCopyForward(HWND running, LPSTR commandLine) {
    DWORD process = 0;
    GetWindowThreadProcessId(running, &process);
    AllowSetForegroundWindow(process);
    DWORD_PTR result = 0;
    SendMessageTimeoutA(running, MSG_BRING_TO_FRONT, 1, reinterpret_cast<LPARAM>(commandLine), SMTO_ABORTIFHUNG,
                        HandOverTimeoutMs, &result);
}

// What the command line asks for: a setup file to open (a double-click on
// one starts the program so), as a full path in UTF-8 since a second
// start's current folder need not be the running copy's; or "/help" (the
// Start menu's help entry). Nothing for an empty command line.
struct CommandLineRequest {
    std::string setupFile;
    bool help = false;
};

CommandLineRequest ReadCommandLine() {
    CommandLineRequest request;
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (args != nullptr && count >= 2 && args[1][0] != L'\0') {
        wchar_t full[4 * MAX_PATH];
        char utf8[SetupPathSize];
        if (lstrcmpiW(args[1], L"/help") == 0) {
            request.help = true;
        } else {
            const DWORD n = GetFullPathNameW(args[1], static_cast<DWORD>(std::size(full)), full, nullptr);
            if (n > 0 && n < std::size(full) && Utf8FromWide(full, utf8, sizeof utf8)) request.setupFile = utf8;
        }
    }
    LocalFree(args);
    return request;
}

// The running copy opens the file as if it had been named on its own
// command line.
void HandOverSetupFile(HWND running, const std::string& path) {
    COPYDATASTRUCT data = {COPYDATA_OPEN_SETUP, static_cast<DWORD>(path.size() + 1), const_cast<char*>(path.c_str())};
    DWORD_PTR result = 0;
    SendMessageTimeoutA(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, HandOverTimeoutMs,
                        &result);
}

// The keys of the menus act on the unit (Space freezes the analyser, L, R
// and M switch its input): they belong to the main window and the analyser
// settings window only, never to the help window or a dialog.
bool AcceleratorsApplyTo(HWND window) {
    for (HWND w : {MainWindow, AnalyserSettingsPanel.window})
        if (w != nullptr && window != nullptr && (window == w || IsChild(w, window))) return true;
    return false;
}

int RunMessageLoop(HACCEL accelerators) {
    MSG msg;
    for (;;) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(msg.wParam);
        if (got < 0) return 0;
        if (TranslateHelpWindowMessage(&msg)) continue;
        if (accelerators != nullptr && MainWindow != nullptr && AcceleratorsApplyTo(msg.hwnd) &&
            TranslateAcceleratorA(MainWindow, accelerators, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    const CommandLineRequest request = ReadCommandLine();
    if (HWND running = FindRunningCopy()) {
        BringRunningCopyForward(running, commandLine);
        if (!request.setupFile.empty()) HandOverSetupFile(running, request.setupFile);
        if (request.help) PostMessageA(running, WM_COMMAND, CMD_HELP_CONTENTS, 0);
        return 0;
    }
    if (previous == nullptr && !RegisterMainWindowClass(instance)) return 0;
    StartMainUnit();
    // The manifest asks for Common Controls 6; this loads it, so that the
    // dialogs' buttons, lists and boxes take today's look.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    HACCEL accelerators = LoadAcceleratorsA(instance, "QENTA_ACC");
    HWND window = CreateMainWindow(instance);
    if (window == nullptr) return 0;
    MainWindow = window;
    if (!request.setupFile.empty()) RequestSetupOpen(request.setupFile.c_str());
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    if (request.help) PostMessageA(window, WM_COMMAND, CMD_HELP_CONTENTS, 0);
    return RunMessageLoop(accelerators);
}
