// Setup file commands: the common file dialogs, the unsaved-data questions,
// and the bytes between the files and the setup text of setup_file.
#include "app/setup_commands.h"

#include <commdlg.h>

#include <cstdio>

#include "app/main_window.h"
#include "app/setup_open_request.h"
#include "app/shell_state.h"
#include "app/utf8_win32.h"
#include "link/link_state.h"
#include "model/param_tables.h"
#include "panel/window_fit_win32.h"
#include "panel/window_geometry.h"
#include "setup/setup_file.h"
#include "setup/setup_names.h"
#include "setup/setup_type_line.h"
#include "win32/win32_handles.h"

namespace {

constexpr char UnsavedQuestion[] = "Current data are still not saved.\nSave now?";
constexpr char ReplaceQuestion[] = "%s already exists.\nDo you want to replace it?";
constexpr char SaveDialogCaption[] = "Save As";
constexpr DWORD ReadChunk = 512;
constexpr size_t MessageSize = SetupPathSize + 100;

// The text of the file being saved (user-interface thread only).
char SetupText[SetupFileCapacity];

bool IsSetupFunction(int function) { return function >= FunctionDualMono && function <= FunctionAnalyser; }

void Warn(HWND owner, const char* text) {
    MessageBeep(MB_ICONEXCLAMATION);
    MessageBoxUtf8(owner, text, nullptr, MB_ICONEXCLAMATION | MB_OK);
}

void TellNotWritten(HWND owner, const char* path) {
    char message[MessageSize];
    FormatSetupNotWritten(path, message, sizeof message);
    Warn(owner, message);
}

bool FileExists(const char* path) { return GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// Both setup file dialogs, in wide characters: the filter, the path (which
// starts with `path`) and file name, the current directory as the start,
// and the overwrite prompt as the only flag. On OK `path` and `title` get
// the choice in UTF-8; false for Cancel, or a choice too long to keep.
bool RunSetupFileDialog(HWND owner, bool save, const char* filter, char (&path)[SetupPathSize],
                        char (&title)[SetupTitleSize]) {
    const std::wstring wideFilter = WideFilterFromUtf8(filter);
    wchar_t widePath[MAX_PATH] = {};
    wchar_t wideTitle[MAX_PATH] = {};
    const std::wstring start = WideFromUtf8(path);
    if (start.size() < MAX_PATH) start.copy(widePath, start.size());
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = wideFilter.c_str();
    dialog.lpstrFile = widePath;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrFileTitle = wideTitle;
    dialog.nMaxFileTitle = MAX_PATH;
    dialog.lpstrInitialDir = L"";
    dialog.Flags = OFN_OVERWRITEPROMPT;
    if (!(save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog))) return false;
    return Utf8FromWide(widePath, path, sizeof path) && Utf8FromWide(wideTitle, title, sizeof title);
}

enum class NameChoice { Chosen, Cancelled, TooLong };

// The save dialog, opened with the bare file name. On Chosen, `path` and
// `title` hold the file to write, with the function's extension when the
// typed name had none.
NameChoice AskForSaveName(HWND owner, int function, char (&path)[SetupPathSize], char (&title)[SetupTitleSize]) {
    CopySetupText(path, sizeof path, title);
    if (!RunSetupFileDialog(owner, true, SetupSaveFilter(function), path, title)) return NameChoice::Cancelled;
    switch (AddSetupExtension(function, path, sizeof path, title, sizeof title)) {
        case ExtensionResult::TooLong: return NameChoice::TooLong;
        case ExtensionResult::Kept: return NameChoice::Chosen;
        case ExtensionResult::Added: break;
    }
    // The dialog asked about the name as typed; the name with the extension
    // may be another existing file, which is not replaced unasked.
    if (!FileExists(path)) return NameChoice::Chosen;
    char question[MessageSize];
    std::snprintf(question, sizeof question, ReplaceQuestion, path);
    MessageBeep(MB_ICONEXCLAMATION);
    const int answer = MessageBoxUtf8(owner, question, SaveDialogCaption, MB_YESNO | MB_ICONEXCLAMATION);
    return answer == IDYES ? NameChoice::Chosen : NameChoice::Cancelled;
}

// Writes the text to a new file in the same folder and then puts that file
// in place of `path`, so that the old file stays whole until the new one is
// complete.
bool WriteReplacing(const char* path, const char* text, size_t length) {
    char folder[SetupPathSize];
    wchar_t temporary[MAX_PATH];
    if (!SetupFolderOf(path, folder, sizeof folder)) return false;
    if (GetTempFileNameW(WideFromUtf8(folder).c_str(), L"q72", 0, temporary) == 0) return false;
    bool written = false;
    {
        UniqueHandle file(
            CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD done = 0;
        written = file.Valid() && WriteFile(file.Get(), text, static_cast<DWORD>(length), &done, nullptr) &&
                  done == length && FlushFileBuffers(file.Get());
    }  // closed before it is moved
    if (written &&
        MoveFileExW(temporary, WideFromUtf8(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileW(temporary);
    return false;
}

// The main window goes to the rectangle the file gave, and stays on the
// work area.
void MoveMainWindowToSetupRect() {
    if (MainWindow == nullptr) return;
    const Placement p = PlacementFromRect(ProgramSettings.mainWindowRect);
    MoveWindow(MainWindow, p.x, p.y, p.width, p.height, TRUE);
    FitWindowToPanel(MainWindow, -1, -1, true);
}

// Loads the file at `path` into the function's table; it becomes the
// function's current file, shown as `title`.
void LoadFrom(HWND owner, int function, ParamDesc* table, int count, const char* path, const char* title) {
    UniqueHandle file(CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        char message[MessageSize];
        FormatSetupNotFound(path, message, sizeof message);
        MessageBoxUtf8(owner, message, nullptr, MB_OK);
        return;
    }
    // The first chunk holds the type line; nothing changes before it is
    // known to be a setup file.
    char chunk[ReadChunk];
    DWORD got = 0;
    if (!ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr) || !StartsWithSetupTypeLine(chunk, got)) {
        char message[MessageSize];
        FormatNotASetupFile(path, message, sizeof message);
        Warn(owner, message);
        return;
    }
    // Offline the table need not hold the unit's values: the whole file is
    // sent when the unit is plugged in.
    SetupReader reader;
    BeginSetupLoad(reader, MainUnit, table, count, SetupComment, ProgramSettings.mainWindowRect,
                   MainUnit.link.online == 0);
    CopySetupText(CurrentSetupPath[function], SetupPathSize, path);
    CopySetupText(CurrentSetupTitle[function], SetupTitleSize, title);
    do {
        FeedSetupBytes(reader, chunk, got);
    } while (ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr) && got > 0);
    FinishSetupLoad(reader);
    file.Reset();
    // Cleared before the title is composed, so that it shows no "*".
    MainUnit.link.unsavedChanges = 0;
    UpdateWindowTitle();
    MoveMainWindowToSetupRect();
}

}  // namespace

bool SaveFirstIfWanted(HWND owner, const char* caption, int function) {
    if (MainUnit.link.unsavedChanges == 0 || ProgramSettings.safeMode == 0) return true;
    MessageBeep(MB_ICONEXCLAMATION);
    switch (MessageBoxA(owner, UnsavedQuestion, caption, MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES: return SaveSetupFile(owner, function, true) == SaveResult::Saved;
        case IDNO: return true;
        default: return false;
    }
}

SaveResult SaveSetupFile(HWND owner, int function, bool askForName) {
    if (!IsSetupFunction(function)) return SaveResult::NoSetup;
    // The function's current file changes only when the new one is written.
    char path[SetupPathSize];
    char title[SetupTitleSize];
    CopySetupText(path, sizeof path, CurrentSetupPath[function]);
    CopySetupText(title, sizeof title, CurrentSetupTitle[function]);
    if (SetupSaveAsksForName(askForName, title)) {
        switch (AskForSaveName(owner, function, path, title)) {
            case NameChoice::Cancelled: return SaveResult::Cancelled;
            case NameChoice::TooLong: TellNotWritten(owner, path); return SaveResult::Failed;
            case NameChoice::Chosen: break;
        }
    }
    const size_t length = FormatSetupFile(MainUnit.tables, function, SetupComment, ProgramSettings.mainWindowRect,
                                          SetupText, sizeof SetupText);
    if (length == 0 || !WriteReplacing(path, SetupText, length)) {
        TellNotWritten(owner, path);
        return SaveResult::Failed;
    }
    CopySetupText(CurrentSetupPath[function], SetupPathSize, path);
    CopySetupText(CurrentSetupTitle[function], SetupTitleSize, title);
    MainUnit.link.unsavedChanges = 0;
    UpdateWindowTitle();
    return SaveResult::Saved;
}

void OpenSetupFile(HWND owner, int function) {
    if (!IsSetupFunction(function)) return;
    if (!SaveFirstIfWanted(owner, SaveQuestionCaption, function)) return;
    char path[SetupPathSize] = {};
    char title[SetupTitleSize] = {};
    // The file need not exist: a typed name of a missing file gets the
    // not-found message.
    if (!RunSetupFileDialog(owner, false, SetupOpenFilter(function), path, title)) return;
    LoadFrom(owner, function, TableByNumber(MainUnit.tables, function), TableRecordCount(function), path, title);
}

int SetupFunctionOfFile(const char* path) {
    UniqueHandle file(CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    char chunk[ReadChunk];
    DWORD got = 0;
    if (!file.Valid() || !ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr)) return -1;
    return SetupFunctionOfTypeLine(chunk, got);
}

void OpenNamedSetupFile(HWND owner, int function, const char* path) {
    if (!IsSetupFunction(function)) return;
    if (!SaveFirstIfWanted(owner, SaveQuestionCaption, function)) return;
    char title[SetupTitleSize];
    CopySetupText(title, sizeof title, SetupFileNameOf(path));
    LoadFrom(owner, function, TableByNumber(MainUnit.tables, function), TableRecordCount(function), path, title);
}

void LoadSetupFile(HWND owner, ParamDesc* table, int count, const char* path) {
    const int function = SetupFunctionOfTable(MainUnit.tables, table);
    if (function == FunctionNone || path == nullptr) return;
    if (count > TableRecordCount(function)) count = TableRecordCount(function);
    if (!SaveFirstIfWanted(owner, AnalyserSaveQuestionCaption, function)) return;
    LoadFrom(owner, function, table, count, path, path);
}
