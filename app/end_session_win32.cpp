/*
 * Answers the two end-of-session messages. The query can hold the session while the Exit save
 * question runs. The end itself stops the web remote, lets the port go and writes the settings
 * file, in that order.
 */
#include "app/end_session_win32.h"

#include "app/main_window.h"
#include "app/settings_file_win32.h"
#include "app/setup_commands.h"
#include "app/shell_state.h"
#include "app/web_remote.h"
#include "link/unit_session.h"
#include "link/serial_win32.h"

namespace {

constexpr wchar_t BlockReason[] = L"The QIV-72 setup has unsaved changes.";

}  // namespace

LRESULT OnQueryEndSession(HWND window) {
    // Only an unsaved setup with safe mode on asks; any other case lets the session end at once.
    if (MainUnit.link.unsavedChanges == 0 || ProgramSettings.safeMode == 0) return TRUE;
    ShutdownBlockReasonCreate(window, BlockReason);
    const bool goOn = SaveFirstIfWanted(window, SaveQuestionCaption, MainUnit.link.deviceFunction);
    ShutdownBlockReasonDestroy(window);
    return goOn ? TRUE : FALSE;
}

LRESULT OnEndSession(HWND, WPARAM ending) {
    if (!ending) return 0;
    StopWebRemote();
    Disconnect();
    // No message: nobody is left to read it.
    static_cast<void>(WriteSettingsFile());
    return 0;
}
