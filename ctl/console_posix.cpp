#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "ctl/console.h"

namespace {

// Written by the signal handler, read by the command's loop (one thread).
volatile sig_atomic_t Interrupts = 0;
volatile sig_atomic_t FirstSignal = 0;
volatile sig_atomic_t SecondEnds = 0;

void OnInterrupt(int signal) {
    if (Interrupts == 0) FirstSignal = signal;
    ++Interrupts;
    if (Interrupts > 1 && SecondEnds) _exit(SignalExitBase + signal);
}

}  // namespace

void InstallInterruptHandler() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = OnInterrupt;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    // A closed output shows as a failed write, which the command handles.
    signal(SIGPIPE, SIG_IGN);
    // A file size limit shows as a failed write too (capture cuts its file
    // back to the last whole record).
    signal(SIGXFSZ, SIG_IGN);
}

int InterruptCount() { return Interrupts; }
void ArmSecondInterruptEnds(bool armed) { SecondEnds = armed ? 1 : 0; }
int InterruptExitStatus() { return SignalExitBase + (FirstSignal != 0 ? FirstSignal : SIGINT); }

bool StdinIsTerminal() { return isatty(STDIN_FILENO) != 0; }
bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) != 0; }
bool StderrIsTerminal() { return isatty(STDERR_FILENO) != 0; }
bool EnableTerminalSequences() { return StdoutIsTerminal(); }
