// What the tool needs of the console and the process on each platform: the
// count of interrupts (Ctrl+C, SIGTERM, SIGHUP; on Windows also closing the
// console, logging off and shutting down), whether the streams are
// terminals, the terminal's control sequences for the live display.
#pragma once

// Each interrupt counts up; the command checks the count between frames and
// ends with InterruptExitStatus. A second interrupt while
// `ArmSecondInterruptEnds` is set ends the process at once.
void InstallInterruptHandler();
int InterruptCount();
void ArmSecondInterruptEnds(bool armed);
// 128 + the first interrupt's signal number: 130 for Ctrl+C, 143 for
// SIGTERM, 129 for SIGHUP (and for the end of a Windows console session).
int InterruptExitStatus();
inline constexpr int SignalExitBase = 128;
inline constexpr int CtrlCExitStatus = SignalExitBase + 2;
inline constexpr int HangUpExitStatus = SignalExitBase + 1;

bool StdinIsTerminal();
bool StdoutIsTerminal();
bool StderrIsTerminal();

// Switches the console to control sequences (cursor moves, line clears);
// false where it cannot, and the caller prints plain lines instead.
bool EnableTerminalSequences();
