#include <windows.h>
#include <io.h>

#include <atomic>
#include <cstdio>

#include "ctl/console.h"

namespace {

// Written by the console's handler thread, read by the command's loop.
std::atomic<int> Interrupts{0};
std::atomic<int> FirstStatus{0};
std::atomic<bool> SecondEnds{false};

BOOL WINAPI OnConsoleControl(DWORD type) {
    const bool sessionEnds = type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT;
    if (!sessionEnds && type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
    const int status = sessionEnds ? HangUpExitStatus : CtrlCExitStatus;
    int none = 0;
    FirstStatus.compare_exchange_strong(none, status);
    const int n = ++Interrupts;
    if (n > 1 && SecondEnds) ExitProcess(static_cast<UINT>(status));
    // Windows ends the process as soon as this handler returns from the end
    // of a session: it waits here while the command puts the live setup
    // back and ends the process itself (or the system's own limit does).
    if (sessionEnds) Sleep(INFINITE);
    return TRUE;
}

bool IsConsole(DWORD which) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != FALSE;
}

}  // namespace

void InstallInterruptHandler() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }
int InterruptCount() { return Interrupts; }
void ArmSecondInterruptEnds(bool armed) { SecondEnds = armed; }
int InterruptExitStatus() { return FirstStatus != 0 ? FirstStatus.load() : CtrlCExitStatus; }

bool StdinIsTerminal() { return IsConsole(STD_INPUT_HANDLE); }
bool StdoutIsTerminal() { return IsConsole(STD_OUTPUT_HANDLE); }
bool StderrIsTerminal() { return IsConsole(STD_ERROR_HANDLE); }

bool EnableTerminalSequences() {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(out, &mode)) return false;
    return SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != FALSE;
}
