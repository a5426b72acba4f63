// qivdrive.exe: drives qiv72rc.exe from inside the same Wine session, the
// way a user would: finds the main window, its dialogs and message boxes,
// reads the title, posts menu commands and button clicks, selects list
// entries, types into edits, and measures how long things take. One
// command per run; prints its result on stdout; exit code 0 on success, 1
// when the awaited thing did not happen in time, 2 on a usage error.
// Commands, controls and messages go by the names of
// resources/resource_ids.h (CMD_STORE, IDC_RECALL_LIST), or by number.
//
// Every wait polls for its condition up to a ceiling. A wait that ends in
// time is appended to the file named by QIV_WAITS (a Windows path), as
// "<ms taken>\t<ceiling ms>\t<command>", so that a run can name its
// slowest waits and how close they came to their ceilings.
#include <windows.h>

#include <dlgs.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tools/e2e/qivprobe.h"

namespace {

constexpr char MainClass[] = "QIVRCClass";
constexpr DWORD PollMs = 5;
// Ceilings of the waits that commands make on their own (the dialog a
// command acts on, the program's answer to a message or to the probe). A
// busy machine may hold the program back for seconds, so they are generous:
// only a program that never answers reaches them.
constexpr DWORD DialogCeilingMs = 30000;
constexpr UINT AnswerCeilingMs = 30000;

ULONGLONG Now() { return GetTickCount64(); }

long long UnixMs() {
    FILETIME ft;
    GetSystemTimePreciseAsFileTime(&ft);
    ULARGE_INTEGER t;
    t.LowPart = ft.dwLowDateTime;
    t.HighPart = ft.dwHighDateTime;
    return static_cast<long long>((t.QuadPart - 116444736000000000ULL) / 10000ULL);
}

HWND FindMain() { return FindWindowA(MainClass, nullptr); }

int CountMain() {
    int n = 0;
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        char name[64] = {};
        GetClassNameA(w, name, sizeof name);
        if (lstrcmpiA(name, MainClass) == 0) ++n;
    }
    return n;
}

std::string TextOf(HWND w) {
    char text[512] = {};
    GetWindowTextA(w, text, sizeof text);
    return text;
}

// The text of a control in the program: an edit keeps its text to itself,
// so it is asked with WM_GETTEXT (wide, as Wine hands texts across).
std::string ControlText(HWND c) {
    wchar_t wide[512] = {};
    DWORD_PTR unused = 0;
    SendMessageTimeoutW(c, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(wide), SMTO_ABORTIFHUNG, AnswerCeilingMs,
                        &unused);
    char text[1024] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    return text;
}

std::string Title() {
    HWND w = FindMain();
    return w != nullptr ? TextOf(w) : std::string("<no window>");
}

DWORD MainProcess() {
    HWND w = FindMain();
    DWORD pid = 0;
    if (w != nullptr) GetWindowThreadProcessId(w, &pid);
    return pid;
}

bool HasPrefixClass(HWND w, const char* cls) {
    char name[64] = {};
    GetClassNameA(w, name, sizeof name);
    return std::strcmp(name, cls) == 0;
}

// Visible dialog boxes (#32770) of the program.
std::vector<HWND> Dialogs() {
    std::vector<HWND> found;
    const DWORD pid = MainProcess();
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        if (!IsWindowVisible(w) || !HasPrefixClass(w, "#32770")) continue;
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (pid != 0 && owner != pid) continue;
        found.push_back(w);
    }
    return found;
}

HWND DialogByCaption(const char* caption) {
    for (HWND d : Dialogs())
        if (TextOf(d) == caption) return d;
    return nullptr;
}

// The texts of a dialog's static controls, joined by "|".
std::string StaticTexts(HWND dialog) {
    std::string all;
    for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!HasPrefixClass(c, "Static")) continue;
        const std::string t = TextOf(c);
        if (t.empty()) continue;
        if (!all.empty()) all += "|";
        all += t;
    }
    return all;
}

HWND MessageBoxWith(const char* text) {
    for (HWND d : Dialogs())
        if (StaticTexts(d).find(text) != std::string::npos) return d;
    return nullptr;
}

// The command line of this run, for the wait log.
std::string gCommand;

void LogWait(ULONGLONG spent, DWORD ceiling) {
    char path[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableA("QIV_WAITS", path, sizeof path);
    if (n == 0 || n >= sizeof path) return;
    std::FILE* f = std::fopen(path, "a");
    if (f == nullptr) return;
    std::fprintf(f, "%llu\t%lu\tqivdrive%s\n", spent, static_cast<unsigned long>(ceiling), gCommand.c_str());
    std::fclose(f);
}

template <typename F>
bool WaitFor(DWORD timeoutMs, F done) {
    const ULONGLONG start = Now();
    for (;;) {
        if (done()) {
            LogWait(Now() - start, timeoutMs);
            return true;
        }
        if (Now() - start >= timeoutMs) return false;
        Sleep(PollMs);
    }
}

int Fail(const std::string& why) {
    std::printf("FAIL %s\n", why.c_str());
    return 1;
}

HWND NeedDialog(const char* caption) {
    HWND d = nullptr;
    WaitFor(DialogCeilingMs, [&] { return (d = DialogByCaption(caption)) != nullptr; });
    return d;
}

// --- names and arguments -------------------------------------------------

// The program's numbers by the names its sources give them, so that a test
// reads "command CMD_STORE"; numbers are taken as well.
struct NamedId {
    const char* name;
    long value;
};
const NamedId IdNames[] = {
#include "resource_names.inc"
    // Windows' own: dialog buttons and message box answers, the file
    // dialogs' name field, system commands.
    {"IDOK", IDOK},
    {"IDCANCEL", IDCANCEL},
    {"IDYES", IDYES},
    {"IDNO", IDNO},
    {"cmb13", cmb13},
    {"SC_MINIMIZE", SC_MINIMIZE},
    {"SC_SCREENSAVE", SC_SCREENSAVE},
    {"SC_CLOSE", SC_CLOSE},
};

// A number (decimal, or hexadecimal after 0x) or a name of IdNames; a
// usage error ends the run, so that a misspelt name never drives control 0.
long IdOf(const char* text) {
    char* end = nullptr;
    const long number = std::strtol(text, &end, 0);
    if (end != text && *end == '\0') return number;
    for (const NamedId& n : IdNames)
        if (std::strcmp(n.name, text) == 0) return n.value;
    std::fprintf(stderr, "qivdrive: unknown name %s\n", text);
    std::exit(2);
}

// The arguments after the command's name.
struct Args {
    int count;
    char** at;
    const char* Text(int i) const { return at[i]; }
    DWORD Ms(int i) const { return static_cast<DWORD>(std::strtoul(at[i], nullptr, 10)); }
    int Int(int i) const { return std::atoi(at[i]); }
    int Id(int i) const { return static_cast<int>(IdOf(at[i])); }
};

// --- commands ------------------------------------------------------------

int CmdWaitWindow(DWORD timeout) {
    HWND w = nullptr;
    if (!WaitFor(timeout, [&] { return (w = FindMain()) != nullptr; })) return Fail("no main window");
    std::printf("%p\n", static_cast<void*>(w));
    return 0;
}

int CmdWaitTitle(const char* text, DWORD timeout, bool present) {
    const ULONGLONG start = Now();
    if (!WaitFor(timeout, [&] { return (Title().find(text) != std::string::npos) == present; }))
        return Fail("title is \"" + Title() + "\"");
    std::printf("%llu %s\n", Now() - start, Title().c_str());
    return 0;
}

// Milliseconds from the first title holding `first` to the first holding
// `second`.
int CmdTimeBetween(const char* first, const char* second, DWORD timeout) {
    if (!WaitFor(timeout, [&] { return Title().find(first) != std::string::npos; }))
        return Fail("title never held \"" + std::string(first) + "\", is \"" + Title() + "\"");
    const ULONGLONG start = Now();
    if (!WaitFor(timeout, [&] { return Title().find(second) != std::string::npos; }))
        return Fail("title never held \"" + std::string(second) + "\", is \"" + Title() + "\"");
    std::printf("%llu\n", Now() - start);
    return 0;
}

// Writes "<unix ms>\t<title>\t<unix ms the title before was last seen>"
// at every change, for `duration` ms. The last column bounds how long ago
// the change happened when this process was held back.
int CmdWatchTitle(const char* path, DWORD duration) {
    std::FILE* f = std::fopen(path, "w");
    if (f == nullptr) return Fail("cannot write " + std::string(path));
    std::string last = "\x01";
    long long lastSeen = UnixMs();
    const ULONGLONG start = Now();
    while (Now() - start < duration) {
        const std::string t = Title();
        const long long now = UnixMs();
        if (t != last) {
            std::fprintf(f, "%lld\t%s\t%lld\n", now, t.c_str(), lastSeen);
            std::fflush(f);
            last = t;
        }
        lastSeen = now;
        Sleep(2);
    }
    std::fclose(f);
    return 0;
}

int CmdPost(UINT msg, WPARAM wParam) {
    HWND w = FindMain();
    if (w == nullptr) return Fail("no main window");
    PostMessageA(w, msg, wParam, 0);
    return 0;
}

// Sends a system command and prints the window's answer.
int CmdSendSysCommand(WPARAM id) {
    HWND w = FindMain();
    if (w == nullptr) return Fail("no main window");
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(w, WM_SYSCOMMAND, id, 0, SMTO_ABORTIFHUNG, AnswerCeilingMs, &result))
        return Fail("no answer");
    std::printf("%lu\n", static_cast<unsigned long>(result));
    return 0;
}

int CmdWaitDialog(const char* caption, DWORD timeout, bool present) {
    if (!WaitFor(timeout, [&] { return (DialogByCaption(caption) != nullptr) == present; }))
        return Fail(std::string("dialog \"") + caption + (present ? "\" did not open" : "\" did not close"));
    std::printf("ok\n");
    return 0;
}

// The text comes from the wide command line, so that a name outside the
// system's code page (a folder named in Greek) reaches the control whole.
int CmdSetText(const char* caption, int id, const char* text) {
    HWND d = NeedDialog(caption);
    if (d == nullptr) return Fail("no dialog " + std::string(caption));
    constexpr int TextArgument = 4;  // qivdrive set-text CAPTION ID TEXT
    int count = 0;
    LPWSTR* wideArgs = CommandLineToArgvW(GetCommandLineW(), &count);
    wchar_t wide[512] = {};
    if (wideArgs != nullptr && count > TextArgument)
        lstrcpynW(wide, wideArgs[TextArgument], 512);
    else
        MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 512);
    LocalFree(wideArgs);
    SendDlgItemMessageW(d, id, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide));
    return 0;
}

int CmdGetText(const char* caption, int id) {
    HWND d = NeedDialog(caption);
    if (d == nullptr) return Fail("no dialog " + std::string(caption));
    std::printf("%s\n", ControlText(GetDlgItem(d, id)).c_str());
    return 0;
}

bool IsListBox(HWND c) { return HasPrefixClass(c, "ListBox"); }

int CmdSelect(const char* caption, int id, int index) {
    HWND d = NeedDialog(caption);
    if (d == nullptr) return Fail("no dialog " + std::string(caption));
    HWND c = GetDlgItem(d, id);
    if (IsListBox(c)) {
        SendMessageA(c, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        PostMessageA(d, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(c));
    } else {
        SendMessageA(c, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        PostMessageA(d, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(c));
    }
    return 0;
}

int CmdCurSel(const char* caption, int id) {
    HWND d = NeedDialog(caption);
    if (d == nullptr) return Fail("no dialog " + std::string(caption));
    HWND c = GetDlgItem(d, id);
    const LRESULT sel = SendMessageA(c, IsListBox(c) ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
    std::printf("%ld\n", static_cast<long>(sel));
    return 0;
}

int CmdItems(const char* caption, int id) {
    HWND d = NeedDialog(caption);
    if (d == nullptr) return Fail("no dialog " + std::string(caption));
    HWND c = GetDlgItem(d, id);
    const bool list = IsListBox(c);
    const LRESULT n = SendMessageA(c, list ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        // The wide message: Wine hands list texts across processes as UTF-16.
        wchar_t wide[256] = {};
        SendMessageW(c, list ? LB_GETTEXT : CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(wide));
        char text[512] = {};
        WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
        std::printf("%s\n", text);
    }
    return 0;
}

// Ticks (1) or clears (0) a check box, as the user's click would leave it.
int CmdCheck(const char* caption, int id, int on) {
    HWND d = NeedDialog(caption);
    if (d == nullptr) return Fail("no dialog " + std::string(caption));
    SendDlgItemMessageA(d, id, BM_SETCHECK, on != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
    return 0;
}

int CmdClick(const char* caption, int id, WORD code) {
    HWND d = NeedDialog(caption);
    if (d == nullptr) return Fail("no dialog " + std::string(caption));
    PostMessageA(d, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
    return 0;
}

// A button click that returns once the dialog has handled it: what the
// click starts (a file dialog moving to a typed folder) is over, and a text
// set afterwards cannot be overtaken by it. Not for buttons that open a
// modal window of their own. Prints how long the dialog took, in ms.
int CmdPress(const char* caption, int id) {
    HWND d = NeedDialog(caption);
    if (d == nullptr) return Fail("no dialog " + std::string(caption));
    DWORD_PTR unused = 0;
    const ULONGLONG start = Now();
    if (!SendMessageTimeoutA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, id)),
                             SMTO_NORMAL, AnswerCeilingMs, &unused))
        return Fail("the dialog did not handle the click");
    const ULONGLONG took = Now() - start;
    LogWait(took, AnswerCeilingMs);
    std::printf("%llu\n", took);
    return 0;
}

// Waits until a dialog control's text is `text`, or starts with it when it
// ends in '*'.
int CmdWaitText(const char* caption, int id, const char* text, DWORD timeout) {
    HWND d = NeedDialog(caption);
    if (d == nullptr) return Fail("no dialog " + std::string(caption));
    std::string want = text;
    const bool prefix = !want.empty() && want.back() == '*';
    if (prefix) want.pop_back();
    std::string got;
    auto matches = [&] {
        got = ControlText(GetDlgItem(d, id));
        return prefix ? got.compare(0, want.size(), want) == 0 : got == want;
    };
    if (!WaitFor(timeout, matches)) return Fail("control " + std::to_string(id) + " shows \"" + got + "\"");
    std::printf("%s\n", got.c_str());
    return 0;
}

int CmdMessageBox(const char* text, DWORD timeout) {
    HWND d = nullptr;
    if (!WaitFor(timeout, [&] { return (d = MessageBoxWith(text)) != nullptr; }))
        return Fail("no message box with \"" + std::string(text) + "\"");
    std::printf("%s|%s\n", TextOf(d).c_str(), StaticTexts(d).c_str());
    return 0;
}

// Answers a message box and returns once it has closed, so that what the
// program does with the answer has begun.
int CmdAnswer(const char* text, int button, DWORD timeout) {
    HWND d = nullptr;
    if (!WaitFor(timeout, [&] { return (d = MessageBoxWith(text)) != nullptr; }))
        return Fail("no message box with \"" + std::string(text) + "\"");
    std::printf("%s|%s\n", TextOf(d).c_str(), StaticTexts(d).c_str());
    PostMessageA(d, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, button)));
    if (!WaitFor(DialogCeilingMs, [&] { return !IsWindow(d) || !IsWindowVisible(d); }))
        return Fail("the message box did not close");
    return 0;
}

// Exit from the menu; a question about unsaved data is answered No. Prints
// the milliseconds until the program's process has ended.
int CmdExitTime(DWORD timeout) {
    HWND w = FindMain();
    if (w == nullptr) return Fail("no main window");
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    const ULONGLONG start = Now();
    PostMessageA(w, WM_COMMAND, 40001, 0);
    bool ended = false;
    while (Now() - start < timeout) {
        if (process != nullptr ? WaitForSingleObject(process, 10) == WAIT_OBJECT_0 : !IsWindow(w)) {
            ended = true;
            break;
        }
        if (HWND q = MessageBoxWith("still not saved"))
            PostMessageA(q, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(q, IDNO)));
    }
    const ULONGLONG spent = Now() - start;
    if (process != nullptr) CloseHandle(process);
    if (!ended) return Fail("still running after " + std::to_string(spent) + " ms");
    std::printf("%llu\n", spent);
    return 0;
}

int CmdWaitExit(DWORD timeout) {
    if (!WaitFor(timeout, [] { return FindMain() == nullptr; })) return Fail("main window still there");
    std::printf("ok\n");
    return 0;
}

int CmdClientSize() {
    HWND w = FindMain();
    if (w == nullptr) return Fail("no main window");
    RECT r;
    GetClientRect(w, &r);
    std::printf("%ldx%ld\n", r.right - r.left, r.bottom - r.top);
    return 0;
}

std::string ClientSize(HWND w) {
    RECT r = {};
    if (w != nullptr) GetClientRect(w, &r);
    return std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

// The size follows a change of function at the window's next paint, after
// the title has changed: a check of the size waits for it.
int CmdWaitClientSize(const char* size, DWORD timeout, bool present) {
    std::string now;
    if (!WaitFor(timeout, [&] { return ((now = ClientSize(FindMain())) == size) == present; }))
        return Fail("the client size is " + now);
    std::printf("%s\n", now.c_str());
    return 0;
}

int CmdWindowRect() {
    HWND w = FindMain();
    if (w == nullptr) return Fail("no main window");
    RECT r;
    GetWindowRect(w, &r);
    std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    return 0;
}

// Holds FILE open without sharing it, as another program that locks it,
// until RELEASE exists (at most a minute). Prints "held" once it holds it.
int CmdHoldFile(const char* file, const char* release) {
    HANDLE h = CreateFileA(file, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Fail("cannot open " + std::string(file));
    std::printf("held\n");
    std::fflush(stdout);
    WaitFor(60000, [&] { return GetFileAttributesA(release) != INVALID_FILE_ATTRIBUTES; });
    CloseHandle(h);
    return 0;
}

// Moves the main window's top-left corner to x, y, as a drag of its
// caption ends: the program sees the move like any other.
int CmdMoveWindow(int x, int y) {
    HWND w = FindMain();
    if (w == nullptr) return Fail("no main window");
    if (!SetWindowPos(w, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE))
        return Fail("the main window did not move");
    return 0;
}

// The main window's client area on the screen: left, top, width, height.
int CmdClientRect() {
    HWND w = FindMain();
    if (w == nullptr) return Fail("no main window");
    RECT r;
    GetClientRect(w, &r);
    POINT origin = {0, 0};
    ClientToScreen(w, &origin);
    std::printf("%ld %ld %ld %ld\n", origin.x, origin.y, r.right - r.left, r.bottom - r.top);
    return 0;
}

int CmdHasMenu() {
    HWND w = FindMain();
    if (w == nullptr) return Fail("no main window");
    std::printf("%s\n", GetMenu(w) != nullptr ? "menu" : "no menu");
    return 0;
}

int CmdWaitMenu(DWORD timeout, bool present) {
    HWND w = FindMain();
    if (w == nullptr) return Fail("no main window");
    if (!WaitFor(timeout, [&] { return (GetMenu(w) != nullptr) == present; }))
        return Fail(present ? "no main menu" : "the main menu is still shown");
    std::printf("ok\n");
    return 0;
}

int CmdPopupShown(DWORD timeout, bool present) {
    auto shown = [] {
        for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT))
            if (IsWindowVisible(w) && HasPrefixClass(w, "#32768")) return true;
        return false;
    };
    if (!WaitFor(timeout, [&] { return shown() == present; }))
        return Fail(present ? "no popup menu" : "popup menu still shown");
    std::printf("ok\n");
    return 0;
}

// Waits until the program's main window is the foreground window.
int CmdForeground(DWORD timeout) {
    HWND w = FindMain();
    if (w == nullptr) return Fail("no main window");
    const bool ok = WaitFor(timeout, [&] { return GetForegroundWindow() == w; });
    if (!ok) return Fail("foreground is \"" + TextOf(GetForegroundWindow()) + "\"");
    std::printf("ok\n");
    return 0;
}

// Gives a dialog control the keyboard focus, for real keys typed into it;
// returns once it has it.
int CmdFocus(const char* caption, int id) {
    HWND d = NeedDialog(caption);
    if (d == nullptr) return Fail("no dialog " + std::string(caption));
    HWND control = GetDlgItem(d, id);
    PostMessageA(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    auto focused = [&] {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(GetWindowThreadProcessId(d, nullptr), &info) && info.hwndFocus == control;
    };
    if (!WaitFor(DialogCeilingMs, focused)) return Fail("control " + std::to_string(id) + " did not get the focus");
    return 0;
}

int CmdTexts(const char* caption) {
    HWND d = NeedDialog(caption);
    if (d == nullptr) return Fail("no dialog " + std::string(caption));
    std::printf("%s\n", StaticTexts(d).c_str());
    return 0;
}

int CmdIconic(DWORD timeout, bool wanted) {
    HWND w = FindMain();
    if (w == nullptr) return Fail("no main window");
    if (!WaitFor(timeout, [&] { return (IsIconic(w) != FALSE) == wanted; }))
        return Fail(wanted ? "window not minimized" : "window still minimized");
    std::printf("ok\n");
    return 0;
}

// Screen rectangle of a dialog and of the main window, to check placement.
int CmdDialogRect(const char* caption) {
    HWND d = NeedDialog(caption);
    HWND w = FindMain();
    if (d == nullptr || w == nullptr) return Fail("no dialog " + std::string(caption));
    RECT dr, wr;
    GetWindowRect(d, &dr);
    GetWindowRect(w, &wr);
    std::printf("%ld %ld %ld %ld %ld %ld %ld %ld\n", dr.left, dr.top, dr.right, dr.bottom, wr.left, wr.top, wr.right,
                wr.bottom);
    return 0;
}

// Which of the program's windows is active and which has the focus.
int CmdFocusInfo() {
    HWND w = FindMain();
    if (w == nullptr) return Fail("no main window");
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &info)) return Fail("no thread info");
    auto name = [](HWND h) { return h == nullptr ? std::string("none") : TextOf(h) + "/" + std::to_string(reinterpret_cast<uintptr_t>(h)); };
    std::printf("active=%s focus=%s main=%s foreground=%s\n", name(info.hwndActive).c_str(), name(info.hwndFocus).c_str(),
                name(w).c_str(), name(GetForegroundWindow()).c_str());
    return 0;
}

// Runs one request of qivprobe.dll inside the program: the library is
// loaded there by a message hook on the program's user-interface thread,
// the probe message is posted to the main window, and the hook answers in
// the shared block. `fill` sets the request; `read` takes the answer. With
// `between`, two requests are made in one hook session (the library stays
// loaded in between): `fill` for the first, then `between` runs here, then
// `fill2` for the second.
struct ProbeSession {
    HANDLE mapping = nullptr;
    HANDLE done = nullptr;
    HMODULE probe = nullptr;
    HHOOK hook = nullptr;
    ProbeBlock* block = nullptr;
    HWND window = nullptr;

    ~ProbeSession() {
        if (hook != nullptr) UnhookWindowsHookEx(hook);
        if (block != nullptr) UnmapViewOfFile(block);
        if (probe != nullptr) FreeLibrary(probe);
        if (done != nullptr) CloseHandle(done);
        if (mapping != nullptr) CloseHandle(mapping);
    }

    // An empty string when the hook is in place.
    std::string Open() {
        window = FindMain();
        if (window == nullptr) return "no main window";
        mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(ProbeBlock),
                                     ProbeMappingName);
        done = CreateEventA(nullptr, FALSE, FALSE, ProbeDoneName);
        probe = LoadLibraryA("qivprobe.dll");
        FARPROC hookProc = probe != nullptr ? GetProcAddress(probe, "QivProbeHook") : nullptr;
        void* view =
            mapping != nullptr ? MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(ProbeBlock)) : nullptr;
        block = static_cast<ProbeBlock*>(view);
        if (block == nullptr || done == nullptr || hookProc == nullptr)
            return "no probe (qivprobe.dll beside qivdrive.exe?)";
        hook = SetWindowsHookExA(WH_GETMESSAGE, reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(hookProc)), probe,
                                 GetWindowThreadProcessId(window, nullptr));
        if (hook == nullptr) return "cannot hook the program";
        return "";
    }

    // Posts the probe message and waits for the answer.
    bool Ask(int request) {
        block->request = request;
        PostMessageA(window, RegisterWindowMessageA(ProbeMessageName), 0, 0);
        return WaitForSingleObject(done, AnswerCeilingMs) == WAIT_OBJECT_0;
    }
};

// The states of main menu items by command number, in the order given:
// "enabled" or "grayed" each, or "no menu" while the menu bar is hidden. A
// menu belongs to its process, so qivprobe.dll reads it from inside the
// program (see qivprobe.h).
int CmdMenuState(const Args& args) {
    const int count = args.count;
    if (count > ProbeMaxItems) return Fail("too many items");
    ProbeSession session;
    const std::string error = session.Open();
    if (!error.empty()) return Fail(error);
    ProbeBlock* block = session.block;
    block->count = count;
    for (int i = 0; i < count; ++i) block->ids[i] = static_cast<UINT>(args.Id(i));
    if (!session.Ask(ProbeMenuStates)) return Fail("the program did not answer the probe");
    if (block->hasMenu == 0) {
        std::printf("no menu\n");
        return 0;
    }
    std::string line;
    for (int i = 0; i < count; ++i) {
        const UINT state = block->states[i];
        if (state == ~0u) return Fail(std::string("no menu item ") + args.Text(i));
        if (!line.empty()) line += " ";
        line += (state & (MF_GRAYED | MF_DISABLED)) != 0 ? "grayed" : "enabled";
    }
    std::printf("%s\n", line.c_str());
    return 0;
}

// Whether every static text of the dialog fits its control as the program
// draws it: "fits N" (N texts measured), else a failure naming each text
// that needs more room. Fonts belong to their process, so qivprobe.dll
// measures inside the program.
int CmdTextFit(const char* caption) {
    HWND d = NeedDialog(caption);
    if (d == nullptr) return Fail("no dialog " + std::string(caption));
    ProbeSession session;
    const std::string error = session.Open();
    if (!error.empty()) return Fail(error);
    session.block->dialog = d;
    if (!session.Ask(ProbeTextFit)) return Fail("the program did not measure");
    if (session.block->misfits != 0) return Fail(session.block->report);
    std::printf("fits %ld\n", static_cast<long>(session.block->measured));
    return 0;
}

HWND WindowOfClass(const char* cls);

// The items of the list boxes of the program's window of a class, each
// measured in its list: "fits N", or what does not fit.
int CmdListFit(const char* cls) {
    HWND w = WindowOfClass(cls);
    if (w == nullptr) return Fail(std::string("no window of class ") + cls);
    ProbeSession session;
    const std::string error = session.Open();
    if (!error.empty()) return Fail(error);
    session.block->dialog = w;
    if (!session.Ask(ProbeListFit)) return Fail("the program did not measure");
    if (session.block->misfits != 0) return Fail(session.block->report);
    std::printf("fits %ld\n", static_cast<long>(session.block->measured));
    return 0;
}

// How many paint messages and serial notifications reached the main
// window's procedure in `duration` ms: "paints=N notifies=M".
int CmdCountMessages(DWORD duration) {
    ProbeSession session;
    const std::string error = session.Open();
    if (!error.empty()) return Fail(error);
    if (!session.Ask(ProbeCountStart)) return Fail("the program did not start counting");
    Sleep(duration);
    if (!session.Ask(ProbeCountStop)) return Fail("the program did not stop counting");
    std::printf("paints=%ld notifies=%ld\n", static_cast<long>(session.block->paints),
                static_cast<long>(session.block->notifies));
    return 0;
}

// The first visible top-level window of a class in the program.
HWND WindowOfClass(const char* cls) {
    const DWORD pid = MainProcess();
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid && IsWindowVisible(w) && HasPrefixClass(w, cls)) return w;
    }
    return nullptr;
}

// A window of the program by class: its client area on the screen (left,
// top, width, height) and its outer rectangle (left, top, right, bottom).
int CmdClassRects(const char* cls, DWORD timeout) {
    HWND w = nullptr;
    if (!WaitFor(timeout, [&] { return (w = WindowOfClass(cls)) != nullptr; }))
        return Fail(std::string("no window of class ") + cls);
    RECT client, outer;
    GetClientRect(w, &client);
    GetWindowRect(w, &outer);
    POINT origin = {0, 0};
    ClientToScreen(w, &origin);
    std::printf("%ld %ld %ld %ld %ld %ld %ld %ld\n", origin.x, origin.y, client.right - client.left,
                client.bottom - client.top, outer.left, outer.top, outer.right, outer.bottom);
    return 0;
}

// Any top-level window, shown or not, of any program in the session whose
// title is exactly `title` (qiv72floor.exe tells its link state so).
int CmdWaitWindowTitle(const char* title, DWORD timeout) {
    const ULONGLONG start = Now();
    if (!WaitFor(timeout, [&] { return FindWindowA(nullptr, title) != nullptr; }))
        return Fail(std::string("no window titled ") + title);
    std::printf("%llu\n", Now() - start);
    return 0;
}

// What the close box of a window of the program does.
int CmdCloseClass(const char* cls) {
    HWND w = WindowOfClass(cls);
    if (w == nullptr) return Fail(std::string("no window of class ") + cls);
    PostMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
}

// Visible top-level windows of a class in the program (the analyser
// settings window is no dialog).
int WindowsOfClass(const char* cls) {
    const DWORD pid = MainProcess();
    int n = 0;
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid && IsWindowVisible(w) && HasPrefixClass(w, cls)) ++n;
    }
    return n;
}

int CmdWindowCount(const char* cls) {
    std::printf("%d\n", WindowsOfClass(cls));
    return 0;
}

int CmdWaitWindowCount(const char* cls, int wanted, DWORD timeout) {
    if (!WaitFor(timeout, [&] { return WindowsOfClass(cls) == wanted; }))
        return Fail(std::to_string(WindowsOfClass(cls)) + " windows of class " + cls + ", not " +
                    std::to_string(wanted));
    std::printf("%d\n", wanted);
    return 0;
}

// Whether the main window answers a message: sends it WM_NULL and waits at
// most `timeout` ms. Prints the milliseconds the answer took.
int CmdPing(DWORD timeout) {
    HWND w = FindMain();
    if (w == nullptr) return Fail("no main window");
    const ULONGLONG start = Now();
    DWORD_PTR unused = 0;
    if (!SendMessageTimeoutA(w, WM_NULL, 0, 0, SMTO_NORMAL, timeout, &unused))
        return Fail("no answer within " + std::to_string(timeout) + " ms");
    std::printf("%llu\n", Now() - start);
    return 0;
}

// Pings the main window every `interval` ms for `duration` ms, or until the
// window is gone, and writes "<unix ms>\t<ms the answer took>" per check to
// `path` ("<unix ms>\tnone" when none came within 5 s). Prints the number
// of checks, the slowest answer and the longest time between two checks.
int CmdPingWatch(const char* path, DWORD interval, DWORD duration) {
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return Fail("cannot write " + std::string(path));
    HWND w = nullptr;
    if (!WaitFor(5000, [&] { return (w = FindMain()) != nullptr; })) {
        std::fclose(f);
        return Fail("no main window");
    }
    const ULONGLONG start = Now();
    ULONGLONG last = 0, slowest = 0, widest = 0;
    int checks = 0;
    bool silent = false;
    for (ULONGLONG next = start; Now() - start < duration && IsWindow(w); next += interval) {
        const ULONGLONG at = Now();
        if (checks > 0 && at - last > widest) widest = at - last;
        last = at;
        DWORD_PTR unused = 0;
        const bool answered = SendMessageTimeoutA(w, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &unused) != 0;
        const ULONGLONG took = Now() - at;
        if (!answered && !IsWindow(w)) break;  // the program ended meanwhile
        ++checks;
        if (answered) {
            std::fprintf(f, "%lld\t%llu\n", UnixMs(), took);
            if (took > slowest) slowest = took;
        } else {
            std::fprintf(f, "%lld\tnone\n", UnixMs());
            silent = true;
        }
        std::fflush(f);
        const ULONGLONG now = Now();
        if (next + interval > now) Sleep(static_cast<DWORD>(next + interval - now));
        else next = now - interval;  // late: the next check follows at once
    }
    std::fclose(f);
    std::printf("%d %s %llu\n", checks, silent ? "none" : std::to_string(slowest).c_str(), widest);
    return 0;
}

// The title of a window of the program by class, in UTF-8 (the help
// window's titles are German or English whatever the code page), once it
// contains `text`; the last title seen when it never does.
int CmdWaitClassTitle(const char* cls, const char* text, DWORD timeout) {
    std::string title;
    auto current = [&] {
        HWND w = WindowOfClass(cls);
        if (w == nullptr) return false;
        wchar_t wide[512] = {};
        GetWindowTextW(w, wide, 512);
        char utf8[1536] = {};
        WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, sizeof utf8, nullptr, nullptr);
        title = utf8;
        return title.find(text) != std::string::npos;
    };
    if (!WaitFor(timeout, current)) return Fail(std::string("title of ") + cls + " is \"" + title + "\"");
    std::printf("%s\n", title.c_str());
    return 0;
}

// Gives a window of the program the activation and the keyboard focus, as
// a click on it would, for real keys typed into it.
int CmdActivateClass(const char* cls) {
    HWND w = WindowOfClass(cls);
    if (w == nullptr) return Fail(std::string("no window of class ") + cls);
    SetForegroundWindow(w);
    return WaitFor(3000, [&] { return GetForegroundWindow() == w; }) ? 0 : Fail("not in the foreground");
}

enum class ThreadAction { List, Suspend, Resume };

// The ids of the program's threads named `name` (the port's event thread
// names itself), each also suspended or resumed when asked; false when
// there is no program or no thread names here.
bool ThreadsNamed(const char* name, ThreadAction action, std::vector<DWORD>& ids) {
    using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    const auto get = reinterpret_cast<GetDescription>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel, "GetThreadDescription")));
    const DWORD pid = MainProcess();
    if (get == nullptr || pid == 0) return false;
    wchar_t wanted[64] = {};
    MultiByteToWideChar(CP_ACP, 0, name, -1, wanted, 64);
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    ids.clear();
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != pid) continue;
        HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION | THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID);
        if (thread == nullptr) continue;
        PWSTR description = nullptr;
        if (SUCCEEDED(get(thread, &description)) && description != nullptr && lstrcmpW(description, wanted) == 0) {
            const DWORD previous = action == ThreadAction::Suspend  ? SuspendThread(thread)
                                   : action == ThreadAction::Resume ? ResumeThread(thread)
                                                                    : 0;
            if (previous != static_cast<DWORD>(-1)) ids.push_back(entry.th32ThreadID);
        }
        if (description != nullptr) LocalFree(description);
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return true;
}

// Suspends or resumes the program's threads named `name`, so that a test
// can make a thread that does not end in time. Prints how many threads it
// found.
int CmdThread(const char* name, bool suspend) {
    std::vector<DWORD> ids;
    if (!ThreadsNamed(name, suspend ? ThreadAction::Suspend : ThreadAction::Resume, ids))
        return Fail("no program, or no thread names here");
    std::printf("%d\n", static_cast<int>(ids.size()));
    return ids.empty() ? Fail(std::string("no thread named ") + name) : 0;
}

// The ids of the program's threads named `name`, one line each.
int CmdThreadIds(const char* name) {
    std::vector<DWORD> ids;
    if (!ThreadsNamed(name, ThreadAction::List, ids)) return Fail("no program, or no thread names here");
    for (DWORD id : ids) std::printf("%lu\n", static_cast<unsigned long>(id));
    return 0;
}

// Waits until the program has a thread named `name` other than the threads
// `args` names from its second argument on (ids that thread-ids printed):
// the port's event thread of a connection made after those.
int CmdWaitNewThread(const Args& args) {
    if (args.count < 2) return Fail("wait-new-thread NAME MS [ID ...]");
    const char* name = args.Text(0);
    std::vector<DWORD> known;
    for (int i = 2; i < args.count; ++i) known.push_back(static_cast<DWORD>(std::strtoul(args.Text(i), nullptr, 10)));
    std::vector<DWORD> ids;
    const bool found = WaitFor(args.Ms(1), [&] {
        if (!ThreadsNamed(name, ThreadAction::List, ids)) return false;
        for (DWORD id : ids)
            if (std::find(known.begin(), known.end(), id) == known.end()) return true;
        return false;
    });
    return found ? 0 : Fail(std::string("no new thread named ") + name);
}

// --- dispatch ------------------------------------------------------------

constexpr int AtLeastOne = -1;

struct Command {
    const char* name;
    const char* params;  // for the usage text
    int count;           // of arguments, or AtLeastOne
    int (*run)(const Args&);
};

// clang-format off
const Command Commands[] = {
    {"wait-window", "MS", 1, [](const Args& a) { return CmdWaitWindow(a.Ms(0)); }},
    {"title", "", 0, [](const Args&) { return std::printf("%s\n", Title().c_str()), 0; }},
    {"count", "", 0, [](const Args&) { return std::printf("%d\n", CountMain()), 0; }},
    {"wait-title", "TEXT MS", 2, [](const Args& a) { return CmdWaitTitle(a.Text(0), a.Ms(1), true); }},
    {"wait-title-not", "TEXT MS", 2, [](const Args& a) { return CmdWaitTitle(a.Text(0), a.Ms(1), false); }},
    {"time-between", "TEXT1 TEXT2 MS", 3, [](const Args& a) { return CmdTimeBetween(a.Text(0), a.Text(1), a.Ms(2)); }},
    {"watch-title", "FILE MS", 2, [](const Args& a) { return CmdWatchTitle(a.Text(0), a.Ms(1)); }},
    {"command", "ID", 1, [](const Args& a) { return CmdPost(WM_COMMAND, a.Id(0)); }},
    {"syscommand", "ID", 1, [](const Args& a) { return CmdPost(WM_SYSCOMMAND, a.Id(0)); }},
    {"send-syscommand", "ID", 1, [](const Args& a) { return CmdSendSysCommand(a.Id(0)); }},
    {"close", "", 0, [](const Args&) { return CmdPost(WM_CLOSE, 0); }},
    {"post", "MSG WPARAM", 2, [](const Args& a) { return CmdPost(a.Id(0), a.Id(1)); }},
    {"exit-time", "MS", 1, [](const Args& a) { return CmdExitTime(a.Ms(0)); }},
    {"wait-exit", "MS", 1, [](const Args& a) { return CmdWaitExit(a.Ms(0)); }},
    {"wait-dialog", "CAPTION MS", 2, [](const Args& a) { return CmdWaitDialog(a.Text(0), a.Ms(1), true); }},
    {"wait-no-dialog", "CAPTION MS", 2, [](const Args& a) { return CmdWaitDialog(a.Text(0), a.Ms(1), false); }},
    {"set-text", "CAPTION ID TEXT", 3, [](const Args& a) { return CmdSetText(a.Text(0), a.Id(1), a.Text(2)); }},
    {"get-text", "CAPTION ID", 2, [](const Args& a) { return CmdGetText(a.Text(0), a.Id(1)); }},
    {"select", "CAPTION ID INDEX", 3, [](const Args& a) { return CmdSelect(a.Text(0), a.Id(1), a.Int(2)); }},
    {"cursel", "CAPTION ID", 2, [](const Args& a) { return CmdCurSel(a.Text(0), a.Id(1)); }},
    {"items", "CAPTION ID", 2, [](const Args& a) { return CmdItems(a.Text(0), a.Id(1)); }},
    {"check", "CAPTION ID 0|1", 3, [](const Args& a) { return CmdCheck(a.Text(0), a.Id(1), a.Int(2)); }},
    {"click", "CAPTION ID", 2, [](const Args& a) { return CmdClick(a.Text(0), a.Id(1), BN_CLICKED); }},
    {"dblclick", "CAPTION ID", 2, [](const Args& a) { return CmdClick(a.Text(0), a.Id(1), LBN_DBLCLK); }},
    {"press", "CAPTION ID", 2, [](const Args& a) { return CmdPress(a.Text(0), a.Id(1)); }},
    {"wait-text", "CAPTION ID TEXT[*] MS", 4, [](const Args& a) { return CmdWaitText(a.Text(0), a.Id(1), a.Text(2), a.Ms(3)); }},
    {"message-box", "TEXT MS", 2, [](const Args& a) { return CmdMessageBox(a.Text(0), a.Ms(1)); }},
    {"answer", "TEXT BUTTON MS", 3, [](const Args& a) { return CmdAnswer(a.Text(0), a.Id(1), a.Ms(2)); }},
    {"client-size", "", 0, [](const Args&) { return CmdClientSize(); }},
    {"wait-client-size", "WxH MS", 2, [](const Args& a) { return CmdWaitClientSize(a.Text(0), a.Ms(1), true); }},
    {"wait-client-size-not", "WxH MS", 2, [](const Args& a) { return CmdWaitClientSize(a.Text(0), a.Ms(1), false); }},
    {"window-rect", "", 0, [](const Args&) { return CmdWindowRect(); }},
    {"move-window", "X Y", 2, [](const Args& a) { return CmdMoveWindow(a.Int(0), a.Int(1)); }},
    {"hold-file", "FILE RELEASE", 2, [](const Args& a) { return CmdHoldFile(a.Text(0), a.Text(1)); }},
    {"client-rect", "", 0, [](const Args&) { return CmdClientRect(); }},
    {"has-menu", "", 0, [](const Args&) { return CmdHasMenu(); }},
    {"wait-menu", "MS", 1, [](const Args& a) { return CmdWaitMenu(a.Ms(0), true); }},
    {"wait-no-menu", "MS", 1, [](const Args& a) { return CmdWaitMenu(a.Ms(0), false); }},
    {"popup", "MS", 1, [](const Args& a) { return CmdPopupShown(a.Ms(0), true); }},
    {"no-popup", "MS", 1, [](const Args& a) { return CmdPopupShown(a.Ms(0), false); }},
    {"foreground", "MS", 1, [](const Args& a) { return CmdForeground(a.Ms(0)); }},
    {"focus-info", "", 0, [](const Args&) { return CmdFocusInfo(); }},
    {"focus", "CAPTION ID", 2, [](const Args& a) { return CmdFocus(a.Text(0), a.Id(1)); }},
    {"texts", "CAPTION", 1, [](const Args& a) { return CmdTexts(a.Text(0)); }},
    {"text-fit", "CAPTION", 1, [](const Args& a) { return CmdTextFit(a.Text(0)); }},
    {"list-fit", "CLASS", 1, [](const Args& a) { return CmdListFit(a.Text(0)); }},
    {"iconic", "MS", 1, [](const Args& a) { return CmdIconic(a.Ms(0), true); }},
    {"not-iconic", "MS", 1, [](const Args& a) { return CmdIconic(a.Ms(0), false); }},
    {"dialog-rect", "CAPTION", 1, [](const Args& a) { return CmdDialogRect(a.Text(0)); }},
    {"menu-state", "ID...", AtLeastOne, [](const Args& a) { return CmdMenuState(a); }},
    {"window-count", "CLASS", 1, [](const Args& a) { return CmdWindowCount(a.Text(0)); }},
    {"wait-window-count", "CLASS N MS", 3, [](const Args& a) { return CmdWaitWindowCount(a.Text(0), a.Int(1), a.Ms(2)); }},
    {"count-messages", "MS", 1, [](const Args& a) { return CmdCountMessages(a.Ms(0)); }},
    {"class-rects", "CLASS MS", 2, [](const Args& a) { return CmdClassRects(a.Text(0), a.Ms(1)); }},
    {"wait-window-title", "TITLE MS", 2, [](const Args& a) { return CmdWaitWindowTitle(a.Text(0), a.Ms(1)); }},
    {"close-class", "CLASS", 1, [](const Args& a) { return CmdCloseClass(a.Text(0)); }},
    {"wait-class-title", "CLASS TEXT MS", 3, [](const Args& a) { return CmdWaitClassTitle(a.Text(0), a.Text(1), a.Ms(2)); }},
    {"activate-class", "CLASS", 1, [](const Args& a) { return CmdActivateClass(a.Text(0)); }},
    {"ping", "MS", 1, [](const Args& a) { return CmdPing(a.Ms(0)); }},
    {"ping-watch", "FILE INTERVAL_MS DURATION_MS", 3, [](const Args& a) { return CmdPingWatch(a.Text(0), a.Ms(1), a.Ms(2)); }},
    {"suspend-thread", "NAME", 1, [](const Args& a) { return CmdThread(a.Text(0), true); }},
    {"resume-thread", "NAME", 1, [](const Args& a) { return CmdThread(a.Text(0), false); }},
    {"thread-ids", "NAME", 1, [](const Args& a) { return CmdThreadIds(a.Text(0)); }},
    {"wait-new-thread", "NAME MS [ID ...]", AtLeastOne, CmdWaitNewThread},
};
// clang-format on

int Usage() {
    std::fprintf(stderr, "usage: qivdrive COMMAND ...\n");
    for (const Command& c : Commands) std::fprintf(stderr, "  %s %s\n", c.name, c.params);
    std::fprintf(stderr,
                 "An ID is a number or a name of resources/resource_ids.h (CMD_STORE, IDC_RECALL_LIST,\n"
                 "MSG_PORT_FAILURE, ...), IDOK, IDCANCEL, IDYES, IDNO, cmb13 or an SC_ system command.\n");
    return 2;
}

// Window and mouse coordinates in the screen's own pixels, as xdotool and
// the program (per-monitor aware) see them, at every DPI.
void BecomeDpiAware() {
    const HMODULE user32 = GetModuleHandleA("user32.dll");
    using SetAwareFn = BOOL(WINAPI*)();
    const auto setAware =
        reinterpret_cast<SetAwareFn>(reinterpret_cast<void (*)()>(GetProcAddress(user32, "SetProcessDPIAware")));
    if (setAware != nullptr) setAware();
}

}  // namespace

int main(int argc, char** argv) {
    BecomeDpiAware();
    if (argc < 2) return Usage();
    for (int i = 1; i < argc; ++i) gCommand += std::string(" ") + argv[i];
    const Args args{argc - 2, argv + 2};
    for (const Command& c : Commands)
        if (std::strcmp(c.name, argv[1]) == 0 && (c.count == AtLeastOne ? args.count >= 1 : args.count == c.count))
            return c.run(args);
    return Usage();
}
