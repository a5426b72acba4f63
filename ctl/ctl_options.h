// The command line of qiv72ctl.
#pragma once

#include <string>
#include <vector>

// Exit codes, for scripts. A signal ends a command with 128 + its number
// (console.h).
enum CtlExit : int {
    ExitDone = 0,
    ExitNotTaken = 1,  // the unit did not take something
    ExitUsage = 2,     // a usage error, a bad name or value, a file that cannot be read or written
    ExitNoUnit = 3,    // no unit answering within the timeout, the port not available or lost
};

inline constexpr int DefaultTimeoutMs = 5000;
inline constexpr int DefaultMaxClients = 32;

struct CtlOptions {
    std::string command;
    std::vector<std::string> args;
    std::string port;              // --port, else QIV72_PORT, else the platform's default
    bool portGiven = false;        // by --port or QIV72_PORT
    int timeoutMs = DefaultTimeoutMs;  // --timeout S: silence that counts as no unit
    bool json = false;             // --json (status, watch, list)
    bool yes = false;              // --yes (backup, restore)
    bool clamp = false;            // --clamp (set): limit numbers out of range
    bool lenient = false;          // --lenient (put, restore): read files as the window program does
    bool dryRun = false;           // --dry-run (restore)
    bool settingsOnly = false;     // --settings (status)
    double seconds = 0.0;          // --seconds S (capture, watch: 0 runs until Ctrl+C)
    // serve: the units (--unit NAME=PORT, in order), where it listens, how
    // many connections it takes, the token files.
    std::vector<std::string> units;
    bool portOnCommandLine = false;  // --port, not QIV72_PORT
    std::string listen;              // --listen ADDR:PORT
    int maxClients = DefaultMaxClients;
    std::string tokenFile, viewTokenFile;
    std::string tlsCert, tlsKey;  // --tls-cert, --tls-key
    std::string osc;                     // --osc ADDR:PORT (OSC over UDP)
    std::vector<std::string> oscAllow;   // --osc-allow CIDR, again for each
    bool help = false;             // --help, -h, `help [COMMAND]`: help on `command` (all when empty)
    bool version = false;          // --version
};

// Parses argv; options may stand before or after the command, as
// "--option value" or "--option=value". False with a one-line message for
// anything wrong. `environmentPort` is QIV72_PORT (null when unset),
// `defaultPort` the platform's default.
bool ParseCtlOptions(int argc, const char* const* argv, const char* environmentPort, const char* defaultPort,
                     CtlOptions* options, std::string* error);

// The whole help, or one command's (null for an unknown command).
const char* CtlUsage();
const char* CommandHelp(const std::string& command);
// The line after a usage error.
inline constexpr char UsageHint[] = "see qiv72ctl --help";
// Every command and option, for the shell completion.
std::vector<std::string> CtlCommandNames();
std::vector<std::string> CtlOptionNames();
