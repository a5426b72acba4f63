// The mode refresh on the main window: its menu items, the analyser
// settings window, the repaint and the question, for the portable refresh.
#include "app/mode_refresh_win32.h"

#include <windows.h>

#include "app/main_window.h"
#include "app/mode_refresh.h"
#include "app/setup_commands.h"
#include "panel/analyser_settings_win32.h"
#include "resources/resource_ids.h"

namespace {

// The main menu, also while it is detached from the window (hidden).
HMENU MainMenu() {
    if (MainMenuHandle != nullptr) return MainMenuHandle;
    return MainWindow != nullptr ? GetMenu(MainWindow) : nullptr;
}

void SetMenuItem(unsigned command, bool enabled) {
    HMENU menu = MainMenu();
    if (menu != nullptr) EnableMenuItem(menu, command, MF_BYCOMMAND | (enabled ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
}

void CloseAnalyserSettings() { DestroyAnalyserSettingsWindow(AnalyserSettingsPanel); }

void RepaintMainWindow() {
    if (MainWindow == nullptr) return;
    InvalidateRect(MainWindow, nullptr, TRUE);
    UpdateWindow(MainWindow);
}

bool AskSavePrevious() {
    MessageBeep(MB_ICONEXCLAMATION);
    return MessageBoxA(MainWindow, "Previous data are still not saved.\nSave now?", "QIV-72 RC",
                       MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// Whatever the save did, the question is not asked again for this change
// of function: a failed save has told the user already.
void SavePrevious(int function) { static_cast<void>(SaveSetupFile(MainWindow, function, true)); }

constexpr ModeRefreshSeam WindowSeam = {SetMenuItem, CloseAnalyserSettings, RepaintMainWindow, AskSavePrevious,
                                        SavePrevious};

// What the refresh remembers of MainUnit between calls.
ModeRefreshMemory WindowModeMemory;

// User-interface thread only: frame handling under way (nested when a
// question's message loop handles frames), and a posted refresh waiting.
int FrameHandlingDepth = 0;
bool RefreshPosted = false;

}  // namespace

FrameHandlingScope::FrameHandlingScope() { ++FrameHandlingDepth; }
FrameHandlingScope::~FrameHandlingScope() { --FrameHandlingDepth; }

void RefreshModeState() {
    // Only a change of function or link state asks; every other refresh
    // (one per frame) runs at once, without a message of its own.
    if (FrameHandlingDepth > 0 && (RefreshPosted || ModeChangeWaiting(MainUnit, WindowModeMemory))) {
        if (!RefreshPosted && MainWindow != nullptr)
            RefreshPosted = PostMessageA(MainWindow, MSG_MODE_REFRESH, 0, 0) != 0;
        return;
    }
    RunModeRefresh(MainUnit, WindowModeMemory, WindowSeam);
}

void RunPostedModeRefresh() {
    RefreshPosted = false;
    RefreshModeState();
}
