// qiv72floor.exe: the floor under the live program's cost. It opens the
// unit's port as the program does (a background open, then the port's
// event thread and WM_COMMNOTIFY to a window), reads and checks every frame
// and answers it with the program's own link core, and keeps the link's
// 400 ms supervision timer, but it has no panel and draws nothing. What it costs is what Wine, the
// port and the frame path cost on the machine at hand; `make bench-live`
// gives every view of the program as a multiple of it.
//
//   qiv72floor.exe [PORT]    (default COM2)
//
// Its window is never shown; the title says whether the link is online
// ("QIV-72 floor - ONLINE"). Ends on WM_CLOSE.
#include <windows.h>

#include "link/frame_receiver.h"
#include "link/link_state.h"
#include "link/link_supervision.h"
#include "link/serial_win32.h"
#include "link/unit_session.h"
#include "resources/resource_ids.h"

namespace {

constexpr char FloorClass[] = "Qiv72Floor";
constexpr char OnlineTitle[] = "QIV-72 floor - ONLINE";
constexpr char OfflineTitle[] = "QIV-72 floor - OFFLINE";
constexpr char DefaultPort[] = "COM2";
constexpr UINT_PTR SupervisionTimerId = 1;

// A session is too large for a stack; one per process, as in the program.
UnitSession Floor;
HWND FloorWindow = nullptr;
int ShownOnline = -1;

int ReadPort(void*, uint8_t* buffer, int capacity) { return PortRead(buffer, capacity); }
bool WritePort(void*, const uint8_t* bytes, int count) { return PortWrite(bytes, count); }
void DrawNothing(void*, PanelTarget, ParamDesc*, int, int) {}
// As the program's title: set only when it changes.
void ShowLinkState(void*) {
    const int online = Floor.link.online != 0 ? 1 : 0;
    if (online == ShownOnline || FloorWindow == nullptr) return;
    ShownOnline = online;
    SetWindowTextA(FloorWindow, online ? OnlineTitle : OfflineTitle);
}

constexpr LinkSeams FloorSeams = {nullptr, ReadPort, WritePort, DrawNothing, ShowLinkState};

// The opened port is connected; a port that did not open ends the floor.
void OnPortOpened(HWND window, WPARAM ticket) {
    HANDLE port = INVALID_HANDLE_VALUE;
    PortResult result;
    if (!TakeBackgroundOpenResult(ticket, port, result)) return;
    if (port == INVALID_HANDLE_VALUE || !ConnectOpened(Floor.link, window, port).Ok()) DestroyWindow(window);
}

LRESULT CALLBACK FloorProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case MSG_PORT_REOPENED:
            OnPortOpened(window, wParam);
            return 0;
        case WM_COMMNOTIFY:
            if (LinkIsEnabled()) ReceiveFromPort(Floor);
            return 0;
        case WM_TIMER:
            if (wParam == SupervisionTimerId && LinkSupervisionTick(Floor)) ShowLinkState(nullptr);
            return 0;
        case WM_DESTROY:
            KillTimer(window, SupervisionTimerId);
            Disconnect();
            PostQuitMessage(0);
            return 0;
        default: return DefWindowProcA(window, msg, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    const char* port = commandLine != nullptr && commandLine[0] != '\0' ? commandLine : DefaultPort;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = FloorProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = FloorClass;
    if (RegisterClassA(&windowClass) == 0) return 1;
    FloorWindow = CreateWindowExA(0, FloorClass, OfflineTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    if (FloorWindow == nullptr) return 1;
    ShownOnline = 0;
    StartSession(Floor, FloorSeams);
    if (!StartBackgroundOpen(FloorWindow, port, 1, 0)) return 1;
    SetTimer(FloorWindow, SupervisionTimerId, SupervisionTimerMs, nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
