// qiv72ctl: the QIV-72 from the command line and from scripts.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ctl/console.h"
#include "ctl/ctl_commands.h"
#include "ctl/ctl_options.h"
#include "ctl/serial_port.h"
#include "link/unit_session.h"
#if QIV_SERVE
#include "ctl/serve.h"
#endif

namespace {

// The one unit the tool talks to, handed to the command.
UnitSession Session;

}  // namespace

int main(int argc, char** argv) {
    CtlOptions options;
    std::string error;
    // QIV72_PORT comes from the environment, null when unset; the platform default is passed so
    // the parser can fill options.port when neither --port nor the variable gives one.
    if (!ParseCtlOptions(argc, argv, std::getenv("QIV72_PORT"), DefaultPortName(), &options, &error)) {
        std::fprintf(stderr, "qiv72ctl: %s\n%s\n", error.c_str(), UsageHint);
        return ExitUsage;
    }
    if (options.version) {
        std::printf("qiv72ctl %s\n", QIV_VERSION);
        return ExitDone;
    }
    if (options.help) {
        // With no command the whole usage is printed, otherwise that command's help.
        std::fputs(options.command.empty() ? CtlUsage() : CommandHelp(options.command), stdout);
        return ExitDone;
    }
    // Installed only once no early exit remains, so that a running command or serve ends on Ctrl+C
    // with 128 plus the signal number.
    InstallInterruptHandler();
    if (options.command == "serve") {
#if QIV_SERVE
        return RunServe(options);
#else
        std::fputs("qiv72ctl: serve is not in this build of the tool\n", stderr);
        return ExitUsage;
#endif
    }
    return RunCtlCommand(Session, options);
}
