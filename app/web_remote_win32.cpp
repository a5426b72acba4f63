// The web remote inside the window program: the server's thread talks to
// clients; everything that touches the unit runs here, on the main
// window's thread.
//
// The server's headers come before <windows.h>: its TokenSource (an
// enumerator of the system's token information) would hide theirs.
#include "remote/token_store.h"
#include "remote/unit_server.h"
#include "remote/web_assets.h"

#include "app/web_remote.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/dialog_rules.h"
#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/mode_refresh_win32.h"
#include "app/shell_state.h"
#include "link/frame_receiver.h"
#include "resources/resource_ids.h"

namespace {

constexpr char LocalAddress[] = "127.0.0.1";
constexpr char NetworkAddress[] = "0.0.0.0";
constexpr uint16_t DefaultPort = 8072;
constexpr char UnitName[] = "Unit 1";
constexpr UINT_PTR ClientsTimerId = 1;
constexpr UINT ClientsTimerMs = 500;
// While the program goes on (the web remote turned off, moved, given new
// tokens), its window waits no longer than this for the clients to answer
// the close: their close frames have gone out, and one that answers later
// is dropped. Exit gives them the server's full second.
constexpr int QuickStopGraceMs = 150;
// A port taken by another program may be let go again.
constexpr ULONGLONG RetryMs = 5000;

struct WebRemoteState {
    // Never destroyed with the process's statics: a server still running
    // then (a process ended without Exit) has lost its threads already.
    UnitServer* server = nullptr;
    AccessTokens tokens;
    std::string address;
    uint16_t port = 0;
    uint16_t oscPort = 0;  // 0 without OSC
    std::string error;  // why it does not serve, when it should
    ULONGLONG failedAtMs = 0;
    HWND window = nullptr;
    // One MSG_REMOTE_TASK on its way at a time, however many requests come.
    std::atomic<bool> wakePosted{false};
};
WebRemoteState Remote;

bool LoadRemoteTokens(std::string* error) {
    if (!Remote.tokens.control.empty()) return true;
    return LoadTokens(SystemTokenStoreSeams(), {}, &Remote.tokens, error);
}

void Stop(int graceMs = QuickStopGraceMs) {
    if (Remote.server == nullptr) return;
    Remote.server->Stop(graceMs);
    delete Remote.server;
    Remote.server = nullptr;
}

// Serves at the settings' address with the tokens of the token files;
// false with the reason.
// The OSC setting as qiv72ctl serve --osc takes it: a port alone is this
// computer's.
bool ReadOscSetting(const std::string& osc, std::string* address, uint16_t* port, std::string* error) {
    const bool portOnly = osc.find(':') == std::string::npos;
    return ParseListenArgument(portOnly ? std::string(LocalAddress) + ":" + osc : osc, address, port, error);
}

bool Serve(std::string* error) {
    Stop();
    std::string address;
    uint16_t port = 0;
    if (!ParseListenArgument(ProgramSettings.webRemoteListen, &address, &port, error)) return false;
    if (!LoadRemoteTokens(error)) return false;
    ServeOptions o;
    o.units = {{1, UnitName, ProgramSettings.portName}};
    o.server.address = address;
    o.server.port = port;
    o.server.tokens = Remote.tokens;
    UseWebAssets(&o.server);
    o.hostedSession = &MainUnit;
    if (ProgramSettings.webRemoteOsc[0] != '\0') {
        std::string oscError;
        if (!ReadOscSetting(ProgramSettings.webRemoteOsc, &o.oscServer.address, &o.oscServer.port, &oscError)) {
            *error = "OSC: " + oscError;
            return false;
        }
        o.osc = true;
    }
    HWND window = Remote.window;
    o.wake = [window] {
        if (!Remote.wakePosted.exchange(true) && !PostMessageA(window, MSG_REMOTE_TASK, 0, 0))
            Remote.wakePosted = false;
    };
    auto* server = new UnitServer(o);
    if (!server->Start(error)) {
        delete server;
        return false;
    }
    Remote.server = server;
    Remote.address = address;
    Remote.port = server->Port();
    Remote.oscPort = server->OscPort();
    return true;
}

std::string Url(const std::string& token) {
    std::string address = LocalAddress;
    uint16_t port = DefaultPort;
    std::string ignored;
    ParseListenArgument(ProgramSettings.webRemoteListen, &address, &port, &ignored);
    if (Remote.server != nullptr) port = Remote.port;
    return "http://" + UrlHost(address) + ":" + std::to_string(port) + "/?token=" + token;
}

// --- The dialog ---------------------------------------------------------

LRESULT Item(HWND dialog, int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendDlgItemMessageA(dialog, id, msg, wParam, lParam);
}

void ShowClients(HWND dialog) {
    char text[64];
    std::snprintf(text, sizeof text, "Clients connected: %d", WebRemoteClients());
    SetDlgItemTextA(dialog, IDC_WEB_REMOTE_CLIENTS, text);
}

// Also while the dialog is open: a retry may have started the server.
void ShowState(HWND dialog) {
    const std::string state = Remote.server != nullptr
                                  ? Remote.oscPort != 0 ? "Serving, OSC on UDP port " + std::to_string(Remote.oscPort) + "."
                                                        : "Serving."
                              : !Remote.error.empty() ? "Not serving: " + Remote.error
                                                      : "Not serving.";
    char shown[512] = "";
    GetDlgItemTextA(dialog, IDC_WEB_REMOTE_STATE, shown, sizeof shown);
    if (state != shown) SetDlgItemTextA(dialog, IDC_WEB_REMOTE_STATE, state.c_str());
}

void ShowUrls(HWND dialog) {
    std::string error;
    if (!LoadRemoteTokens(&error)) {
        SetDlgItemTextA(dialog, IDC_WEB_REMOTE_STATE, error.c_str());
        return;
    }
    SetDlgItemTextA(dialog, IDC_WEB_REMOTE_URL, Url(Remote.tokens.control).c_str());
    SetDlgItemTextA(dialog, IDC_WEB_REMOTE_VIEW_URL, Url(Remote.tokens.view).c_str());
    ShowState(dialog);
}

void InitDialog(HWND dialog) {
    CenterDialog(dialog);
    std::string address = LocalAddress;
    uint16_t port = DefaultPort;
    std::string ignored;
    ParseListenArgument(ProgramSettings.webRemoteListen, &address, &port, &ignored);
    const bool local = address.rfind("127.", 0) == 0 || address == "::1";
    Item(dialog, IDC_WEB_REMOTE_ON, BM_SETCHECK, ProgramSettings.webRemote != 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(dialog, IDC_WEB_REMOTE_LOCAL, IDC_WEB_REMOTE_NETWORK,
                     local ? IDC_WEB_REMOTE_LOCAL : IDC_WEB_REMOTE_NETWORK);
    SetDlgItemInt(dialog, IDC_WEB_REMOTE_PORT, port, FALSE);
    uint16_t oscPort = DefaultWebRemoteOscPort;
    const std::string osc = ProgramSettings.webRemoteOsc;
    std::string oscAddress;
    if (!osc.empty() && !ReadOscSetting(osc, &oscAddress, &oscPort, &ignored)) {
        const int p = std::atoi(osc.c_str());
        if (p > 0 && p <= 65535) oscPort = static_cast<uint16_t>(p);
    }
    Item(dialog, IDC_WEB_REMOTE_OSC, BM_SETCHECK, osc.empty() ? BST_UNCHECKED : BST_CHECKED);
    SetDlgItemInt(dialog, IDC_WEB_REMOTE_OSC_PORT, oscPort, FALSE);
    ShowUrls(dialog);
    ShowClients(dialog);
    SetTimer(dialog, ClientsTimerId, ClientsTimerMs, nullptr);
}

// OK: the choices go into the settings, and the server follows them.
bool Apply(HWND dialog) {
    BOOL ok = FALSE;
    const UINT port = GetDlgItemInt(dialog, IDC_WEB_REMOTE_PORT, &ok, FALSE);
    if (!ok || port == 0 || port > 65535) {
        MessageBeep(MB_ICONEXCLAMATION);
        MessageBoxA(dialog, "The port is a number from 1 to 65535.", "Web Remote", MB_ICONEXCLAMATION | MB_OK);
        return false;
    }
    const bool oscOn = Item(dialog, IDC_WEB_REMOTE_OSC, BM_GETCHECK) == BST_CHECKED;
    const UINT oscPort = GetDlgItemInt(dialog, IDC_WEB_REMOTE_OSC_PORT, &ok, FALSE);
    if (oscOn && (!ok || oscPort == 0 || oscPort > 65535 || oscPort == port)) {
        MessageBeep(MB_ICONEXCLAMATION);
        MessageBoxA(dialog, "The OSC port is a number from 1 to 65535, not the web remote's port.", "Web Remote",
                    MB_ICONEXCLAMATION | MB_OK);
        return false;
    }
    const bool network = Item(dialog, IDC_WEB_REMOTE_NETWORK, BM_GETCHECK) == BST_CHECKED;
    const char* const address = network ? NetworkAddress : LocalAddress;
    char listen[WebRemoteListenSize];
    std::snprintf(listen, sizeof listen, "%s:%u", address, port);
    // OSC listens where the web remote does.
    char osc[WebRemoteListenSize] = "";
    if (oscOn) std::snprintf(osc, sizeof osc, "%s:%u", address, oscPort);
    const int32_t on = Item(dialog, IDC_WEB_REMOTE_ON, BM_GETCHECK) == BST_CHECKED ? 1 : 0;
    const bool changed = on != ProgramSettings.webRemote || std::strcmp(listen, ProgramSettings.webRemoteListen) != 0 ||
                         std::strcmp(osc, ProgramSettings.webRemoteOsc) != 0;
    ProgramSettings.webRemote = on;
    std::memcpy(ProgramSettings.webRemoteListen, listen, sizeof listen);
    std::memcpy(ProgramSettings.webRemoteOsc, osc, sizeof osc);
    if (!changed && (on == 0 || Remote.server != nullptr)) return true;
    Remote.error.clear();
    if (on == 0) {
        Stop();
    } else if (!Serve(&Remote.error)) {
        Remote.failedAtMs = GetTickCount64();
        MessageBeep(MB_ICONEXCLAMATION);
        MessageBoxA(dialog, ("The web remote cannot serve: " + Remote.error).c_str(), "Web Remote",
                    MB_ICONEXCLAMATION | MB_OK);
    }
    UpdateWindowTitle();
    return true;
}

// New tokens: old bookmarks stop working, and clients holding the old
// ones are let go as the server starts again with the new.
void NewTokens(HWND dialog) {
    std::string error;
    if (!RenewTokens(SystemTokenStoreSeams(), &Remote.tokens, &error)) {
        MessageBoxA(dialog, error.c_str(), "Web Remote", MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    if (Remote.server != nullptr && !Serve(&Remote.error))
        MessageBoxA(dialog, ("The web remote cannot serve: " + Remote.error).c_str(), "Web Remote",
                    MB_ICONEXCLAMATION | MB_OK);
    ShowUrls(dialog);
    UpdateWindowTitle();
}

INT_PTR CALLBACK WebRemoteProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG: InitDialog(dialog); return TRUE;
        case WM_TIMER:
            ShowClients(dialog);
            if (Remote.tokens.control.empty()) return TRUE;  // the tokens' error stays
            ShowState(dialog);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                    if (!Apply(dialog)) return TRUE;
                    KillTimer(dialog, ClientsTimerId);
                    EndDialog(dialog, 1);
                    return TRUE;
                case IDCANCEL:
                    KillTimer(dialog, ClientsTimerId);
                    EndDialog(dialog, 0);
                    return TRUE;
                case IDC_WEB_REMOTE_NEW_TOKENS: NewTokens(dialog); return TRUE;
                case IDC_HELP_BUTTON: OpenHelp(dialog, HelpTopicWebRemote); return TRUE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}

}  // namespace

void StartWebRemote(HWND window) {
    Remote.window = window;
    if (ProgramSettings.webRemote == 0) return;
    Remote.error.clear();
    if (!Serve(&Remote.error)) Stop();
    Remote.failedAtMs = GetTickCount64();
}

bool WebRemoteFailing() { return ProgramSettings.webRemote != 0 && Remote.server == nullptr && !Remote.error.empty(); }

void RetryWebRemote() {
    if (!WebRemoteFailing() || GetTickCount64() - Remote.failedAtMs < RetryMs) return;
    std::string error;
    if (Serve(&error)) Remote.error.clear();
    else Remote.error = error;
    Remote.failedAtMs = GetTickCount64();
    UpdateWindowTitle();
}

void WebRemotePortChanged() {
    if (Remote.server != nullptr) Remote.server->SetUnitPort(0, ProgramSettings.portName);
}

void StopWebRemote() { Stop(-1); }

void PollWebRemote(bool frame) {
    if (Remote.server == nullptr) return;
    // Whatever was posted before this runs now.
    Remote.wakePosted = false;
    if (Remote.server->Poll(frame)) {
        // What a client changed shows on the panel at once, as a panel
        // edit does.
        RequestFunctionRedraw(MainUnit);
        RefreshModeState();
    }
    UpdateWindowTitle();
}

int WebRemoteClients() { return Remote.server != nullptr ? Remote.server->ClientCount() : 0; }

void ShowWebRemoteDialog(HWND owner) {
    Remote.window = MainWindow;
    DialogBoxParamA(MainInstance, "WEBREMOTE", owner, WebRemoteProc, 0);
}
