// The shell's modal dialogs. Each dialog procedure hands its messages to
// one small handler each; the input rules live in dialog_rules.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/dialog_rules.h"
#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/port_enum_win32.h"
#include "app/port_list.h"
#include "app/shell_state.h"
#include "app/web_remote.h"
#include "link/link_state.h"
#include "panel/window_geometry.h"
#include "resources/resource_ids.h"
#include "setup/comment_line.h"

namespace {

// Between closing the old port and opening the chosen one, which some
// drivers need; it passes on the opening thread.
constexpr DWORD ReconnectPauseMs = 100;

// The dialog stays open; the caller returns so the user can pick an item.
void WrongSelection(HWND dialog) {
    MessageBeep(MB_ICONEXCLAMATION);
    MessageBoxA(dialog, "Wrong data selection!", nullptr, MB_ICONEXCLAMATION | MB_OK);
}

// OK and Cancel both end with 1. OpenDialog ignores the result, so each handler stores its own
// effect before it closes.
void Close(HWND dialog) { EndDialog(dialog, 1); }

// ANSI shorthand for a message to one control of the dialog.
LRESULT Item(HWND dialog, int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendDlgItemMessageA(dialog, id, msg, wParam, lParam);
}

// Runs modally and returns only after Close has ended the dialog. The template is looked up by
// name in MainInstance.
void OpenDialog(HWND owner, const char* resource, DLGPROC proc) {
    DialogBoxParamA(MainInstance, resource, owner, proc, 0);
}

// --- About --------------------------------------------------------------

INT_PTR CALLBACK AboutProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG: CenterDialog(dialog); return TRUE;
        case WM_COMMAND:
            // Any other command is ignored but still reported as handled.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) Close(dialog);
            return TRUE;
        default: return FALSE;
    }
}

// --- COM port -----------------------------------------------------------

// The entries of the open port dialog (it is modal: one at a time). Each
// list item's data is its index here, so the friendly text shown never
// becomes the stored port name.
std::vector<PortEntry> PortDialogEntries;

// Converts a UTF-8 port text so non-ASCII friendly names show through the W message. With length
// -1 the count includes the terminator, so n <= 1 means an empty or failed conversion. The resize
// then drops the terminator.
std::wstring Wide(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    if (n <= 1) return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, out.data(), n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

// Rebuilds the entries on each opening. The item whose name matches the saved port, ignoring case,
// is preselected; with no match nothing is selected, and OK then reports a wrong selection.
void PortOnInit(HWND dialog) {
    PortDialogEntries = BuildPortList(ListSystemPorts(), ProgramSettings.portName);
    for (size_t i = 0; i < PortDialogEntries.size(); ++i) {
        const std::wstring text = Wide(PortDialogEntries[i].text);
        const LRESULT at = SendDlgItemMessageW(dialog, IDC_PORT_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // The item's position can differ from i, so the entry index travels as item data.
        if (at >= 0) Item(dialog, IDC_PORT_LIST, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i));
        if (lstrcmpiA(PortDialogEntries[i].name, ProgramSettings.portName) == 0)
            Item(dialog, IDC_PORT_LIST, CB_SETCURSEL, static_cast<WPARAM>(at));
    }
    CenterDialog(dialog);
}

// A stale index or a name that SetPortName rejects leaves the old port name, yet the dialog still
// closes. Because the name is stored before the reconnect, ConnectChosenPort runs after
// ProgramSettings holds the new name.
void PortOnOk(HWND dialog) {
    const LRESULT selected = Item(dialog, IDC_PORT_LIST, CB_GETCURSEL);
    bool close = false;
    if (selected == CB_ERR) {
        WrongSelection(dialog);
    } else {
        const LRESULT index = Item(dialog, IDC_PORT_LIST, CB_GETITEMDATA, static_cast<WPARAM>(selected));
        if (index >= 0 && static_cast<size_t>(index) < PortDialogEntries.size())
            SetPortName(PortDialogEntries[static_cast<size_t>(index)].name, ProgramSettings.portName);
        WebRemotePortChanged();
        close = true;
    }
    // The chosen port takes effect at once, also after a failed connection;
    // on the first run the first paint connects.
    if (PortInUse()) ConnectChosenPort(MainWindow, ReconnectPauseMs);
    if (close) Close(dialog);
}

INT_PTR CALLBACK PortProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG: PortOnInit(dialog); return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK: PortOnOk(dialog); return TRUE;
                case IDCANCEL: Close(dialog); return TRUE;
                case IDC_HELP_BUTTON: OpenHelp(dialog, HelpTopicPortDialog); return TRUE;
                // FALSE lets the dialog manager handle other commands.
                default: return FALSE;
            }
        default: return FALSE;
    }
}

// --- Help language ------------------------------------------------------

void LanguageOnInit(HWND dialog) {
    // Position is the stored value: Deutsch at 0, English at 1.
    Item(dialog, IDC_HELP_LANGUAGE_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Deutsch"));
    Item(dialog, IDC_HELP_LANGUAGE_LIST, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("English"));
    // A stored value outside 0 and 1 clears the selection, so OK shows the wrong-selection box
    // until the user picks one.
    Item(dialog, IDC_HELP_LANGUAGE_LIST, CB_SETCURSEL, static_cast<WPARAM>(ProgramSettings.helpLanguage));
    CenterDialog(dialog);
}

void LanguageOnOk(HWND dialog) {
    const LRESULT selected = Item(dialog, IDC_HELP_LANGUAGE_LIST, CB_GETCURSEL);
    if (selected == CB_ERR) {
        WrongSelection(dialog);
        return;
    }
    ProgramSettings.helpLanguage = static_cast<int32_t>(selected);
    Close(dialog);
}

INT_PTR CALLBACK LanguageProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG: LanguageOnInit(dialog); return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK: LanguageOnOk(dialog); return TRUE;
                case IDCANCEL: Close(dialog); return TRUE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}

// --- Comment ------------------------------------------------------------

void CommentOnInit(HWND dialog) {
    SetDlgItemTextA(dialog, IDC_COMMENT_EDIT, SetupComment);
    CenterDialog(dialog);
}

void CommentOnOk(HWND dialog) {
    // One byte more than CommentMax, so the edit text is cut to CommentMax characters plus a
    // terminator.
    char text[CommentMax + 1] = {};
    GetDlgItemTextA(dialog, IDC_COMMENT_EDIT, text, sizeof text);
    MakeCommentOneLine(text);
    // Comparing after MakeCommentOneLine means only a real change marks the setup unsaved, which
    // puts "*" in the title. The copy of sizeof text bytes needs SetupComment to hold at least
    // CommentMax + 1 bytes.
    if (std::strcmp(text, SetupComment) != 0) {
        std::memcpy(SetupComment, text, sizeof text);
        MainUnit.link.unsavedChanges = 1;
    }
    Close(dialog);
}

INT_PTR CALLBACK CommentProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG: CommentOnInit(dialog); return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK: CommentOnOk(dialog); return TRUE;
                case IDCANCEL: Close(dialog); return TRUE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}

// --- Store --------------------------------------------------------------

void StoreOnInit(HWND dialog) {
    // Entries read " 1", " 2" up to the function's count, so entry[8] holds any of them. The name
    // box starts with the preselected memory's name, ready to edit.
    const int count = MemoryCountFor(MainUnit.link.deviceFunction);
    const int preselected = PreselectedMemoryPosition(MainUnit.link.currentMemory, MainUnit.link.deviceFunction);
    for (int n = 1; n <= count; ++n) {
        char entry[8];
        FormatStoreEntry(n, entry, sizeof entry);
        Item(dialog, IDC_STORE_NUMBER, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    }
    Item(dialog, IDC_STORE_NUMBER, CB_SETCURSEL, static_cast<WPARAM>(preselected));
    SetDlgItemTextA(dialog, IDC_STORE_NAME, MemoryNameAtPosition(MainUnit, preselected));
    CenterDialog(dialog);
}

// Following the new selection replaces whatever the user had typed into the name box.
void StoreOnSelection(HWND dialog) {
    const LRESULT selected = Item(dialog, IDC_STORE_NUMBER, CB_GETCURSEL);
    if (selected == CB_ERR) {
        WrongSelection(dialog);
        return;
    }
    SetDlgItemTextA(dialog, IDC_STORE_NAME, MemoryNameAtPosition(MainUnit, static_cast<int>(selected)));
}

void StoreOnOk(HWND dialog) {
    const LRESULT selected = Item(dialog, IDC_STORE_NUMBER, CB_GETCURSEL);
    if (selected == CB_ERR) {
        WrongSelection(dialog);
        return;
    }
    // Reads up to StoreNameReadMax characters. BuildStoreName decides whether that is too long for
    // a store name.
    char typed[StoreNameReadMax + 1] = {};
    GetDlgItemTextA(dialog, IDC_STORE_NAME, typed, sizeof typed);
    char name[StoreNameSize];
    if (BuildStoreName(typed, name) == StoreNameResult::TooLong) {
        // The dialog stays open with the focus back in the name box, so the name can be shortened.
        MessageBoxA(dialog, "Only 10 chars allowed.", nullptr, MB_ICONEXCLAMATION | MB_OK);
        SetFocus(GetDlgItem(dialog, IDC_STORE_NAME));
        return;
    }
    // The request is only recorded here, with slot = position + 1. Slot, name and chunk count all
    // wait in MainUnit.requests for the link to send them.
    MainUnit.requests.storeSlot = static_cast<int32_t>(selected) + 1;
    std::memcpy(MainUnit.requests.storeName, name, sizeof name);
    MainUnit.requests.storeNameChunksLeft = StoreNameChunks;
    Close(dialog);
}

INT_PTR CALLBACK StoreProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG: StoreOnInit(dialog); return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK: StoreOnOk(dialog); return TRUE;
                case IDCANCEL: Close(dialog); return TRUE;
                case IDC_HELP_BUTTON: OpenHelp(dialog, HelpTopicStore); return TRUE;
                case IDC_STORE_NUMBER:
                    // Only a selection change refills the name. Other notifications of the combo
                    // box are swallowed.
                    if (HIWORD(wParam) == CBN_SELCHANGE) StoreOnSelection(dialog);
                    return TRUE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}

// --- Recall -------------------------------------------------------------

void RecallOnInit(HWND dialog) {
    const int count = MemoryCountFor(MainUnit.link.deviceFunction);
    for (int n = 1; n <= count; ++n) {
        // FormatRecallEntry cuts a long memory name to fit entry's 48 bytes.
        char entry[48];
        FormatRecallEntry(n, MemoryNameAtPosition(MainUnit, n - 1), entry, sizeof entry);
        Item(dialog, IDC_RECALL_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    }
    Item(dialog, IDC_RECALL_LIST, LB_SETCURSEL,
         static_cast<WPARAM>(PreselectedMemoryPosition(MainUnit.link.currentMemory, MainUnit.link.deviceFunction)));
    CenterDialog(dialog);
}

void RecallOnOk(HWND dialog) {
    const LRESULT selected = Item(dialog, IDC_RECALL_LIST, LB_GETCURSEL);
    if (selected == LB_ERR) {
        WrongSelection(dialog);
        return;
    }
    // Positions count from 0 and memories from 1, so position 2 requests memory 3.
    MainUnit.requests.recallSlot = static_cast<int32_t>(selected) + 1;
    Close(dialog);
}

INT_PTR CALLBACK RecallProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG: RecallOnInit(dialog); return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK: RecallOnOk(dialog); return TRUE;
                case IDCANCEL: Close(dialog); return TRUE;
                case IDC_HELP_BUTTON: OpenHelp(dialog, HelpTopicRecall); return TRUE;
                case IDC_RECALL_LIST:
                    // A double click on an item acts as OK.
                    if (HIWORD(wParam) == LBN_DBLCLK) RecallOnOk(dialog);
                    return TRUE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}

}  // namespace

// Keeps the dialog's size and moves only its corner to the position CenteredDialogPosition gives
// for the main window's rectangle. Without a main window, or if either rectangle can't be read,
// the dialog stays where it is.
void CenterDialog(HWND dialog) {
    RECT d, m;
    if (!GetWindowRect(dialog, &d)) return;
    if (MainWindow == nullptr || !GetWindowRect(MainWindow, &m)) return;
    const int32_t w = d.right - d.left;
    const int32_t h = d.bottom - d.top;
    const ScreenPoint p = CenteredDialogPosition({m.left, m.top, m.right, m.bottom}, w, h);
    MoveWindow(dialog, p.left, p.top, w, h, TRUE);
}

// Each dialog template is looked up by its resource name.
void ShowAboutBox(HWND owner) { OpenDialog(owner, "AboutBox", AboutProc); }
void ShowPortDialog(HWND owner) { OpenDialog(owner, "HWSetup", PortProc); }
void ShowHelpLanguageDialog(HWND owner) { OpenDialog(owner, "HELPLANG", LanguageProc); }
void ShowCommentDialog(HWND owner) { OpenDialog(owner, "COMMENTBOX", CommentProc); }
void ShowStoreDialog(HWND owner) { OpenDialog(owner, "SAVEBOX", StoreProc); }
void ShowRecallDialog(HWND owner) { OpenDialog(owner, "RECALLBOX", RecallProc); }
