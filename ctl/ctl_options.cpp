/*
 * Turns qiv72ctl's command line into a CtlOptions and supplies the usage and help texts. Two
 * tables drive it: Commands gives each command's allowed argument count and help text, and Options
 * gives each option's long and short spelling and whether it takes a value. ParseCtlOptions walks
 * argv once, separating options from positional words. It looks each option up with FindOption and
 * passes its value to Apply, which checks and stores it. After the loop it settles the port,
 * handles --version and help, and checks the command and its argument count against Commands,
 * reporting any failure as a message in *error.
 */
#include "ctl/ctl_options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Upper limit for --timeout and --seconds: one day, 86400 seconds.
constexpr double MaxSeconds = 24.0 * 3600.0;
// Converts --timeout seconds to milliseconds, so 2.5 becomes 2500.
constexpr double MsPerSecond = 1000.0;
// Upper argument bound for commands that take any number of words, such as status and set.
constexpr size_t AnyCount = 1000;
constexpr long MaxClientsLimit = 10000;

// One command's inclusive argument range, counted without the command word itself, plus the text
// CommandHelp returns for it.
struct CommandShape {
    const char* name;
    size_t minArgs, maxArgs;
    const char* help;
};

// The order here is the order CtlCommandNames lists the commands in. "help" is an entry too, so
// "qiv72ctl help help" finds its own text.
constexpr CommandShape Commands[] = {
    {"status", 0, AnyCount,
     "Usage: qiv72ctl status [--settings] [--json] [NAME...]\n"
     "Prints the function, the link state, the current memory and the memory names,\n"
     "then one NAME=VALUE line per setting of the running function. With NAMEs only\n"
     "those settings; with --settings only the setting lines, each of which set\n"
     "takes as it stands. --json prints one JSON object.\n"},
    {"get", 1, 1,
     "Usage: qiv72ctl get FILE|-\n"
     "Writes the running setup as a setup file (.c72, .s72 or .a72 added when FILE\n"
     "has no extension and is no device); - writes it to standard output.\n"},
    {"put", 1, 1,
     "Usage: qiv72ctl put [--lenient] FILE|-\n"
     "Loads a setup file (- reads standard input) into the unit and waits until the\n"
     "unit reports every value. The file is checked first and refused (exit 2, with\n"
     "its line numbers, nothing sent) when it is not a setup file of the running\n"
     "function, names a setting the function lacks, or holds a value that is no\n"
     "number or out of range. --lenient reads it as the window program does and\n"
     "names on stderr what it skipped or limited.\n"},
    {"set", 1, AnyCount,
     "Usage: qiv72ctl set [--clamp] NAME=VALUE...\n"
     "Changes single settings by name (case ignored). Switches take 0/1, on/off,\n"
     "true/false or yes/no; selections a label (\"48\", \"48 kHz\" and \"48.0kHz\" name\n"
     "\"48.0 kHz\") or #N for label N; numbers within the setting's range, which\n"
     "--clamp limits them to instead of refusing. Every argument is checked before\n"
     "anything is sent; a name given twice is refused. `qiv72ctl list` names them.\n"},
    {"store", 2, 2,
     "Usage: qiv72ctl store N NAME\n"
     "Stores the running setup in memory N under NAME: at most 10 characters the\n"
     "unit can show (ASCII letters, digits, blanks and punctuation but @), letters\n"
     "written as capitals as the window program's Store dialog writes them.\n"},
    {"recall", 1, 1, "Usage: qiv72ctl recall N\nRecalls memory N (1 to 16 in Dual Mono, 1 to 6 in Stereo).\n"},
    {"boot", 1, 1,
     "Usage: qiv72ctl boot FUNCTION\n"
     "Boots the unit into \"Dual Mono\", \"Stereo\" or \"Analyser\" (case, blanks and\n"
     "dashes ignored; \"analyzer\" too) and waits until it runs it.\n"},
    {"watch", 0, 0,
     "Usage: qiv72ctl watch [--json] [--seconds S]\n"
     "Shows the live meters (and the Analyser's bands) until Ctrl+C, S seconds, or\n"
     "until its output is closed. --json prints one object per frame with the time\n"
     "and the function.\n"},
    {"backup", 1, 1,
     "Usage: qiv72ctl backup [--yes] DIR\n"
     "Writes every memory as a setup file \"NN NAME.c72\" into DIR. It first writes\n"
     "the live setup and the current memory number into DIR/live.c72, then recalls\n"
     "each memory (the audio follows), then puts the memory and the live setup back,\n"
     "also after a signal. Asks first unless --yes.\n"},
    {"restore", 1, 1,
     "Usage: qiv72ctl restore [--yes] [--dry-run] [--lenient] DIR\n"
     "Puts and stores every \"NN NAME\" setup file of DIR into memory NN under the\n"
     "name it was backed up with. Every file is checked first (as put checks, and\n"
     "for memory numbers twice or beyond the function's, and names the unit cannot\n"
     "show); then the live setup goes to DIR/live.c72 as for backup. --dry-run\n"
     "lists what would be written where and sends nothing.\n"},
    {"capture", 1, 1,
     "Usage: qiv72ctl capture [--seconds S] FILE\n"
     "Records the unit's bytes with their times until Ctrl+C or S seconds; the file\n"
     "keeps what was recorded (qiv72sim --replay plays it back). A write that fails\n"
     "(a full disk) ends it with the file cut at the last whole record.\n"},
    {"list", 0, 1,
     "Usage: qiv72ctl list [--json] [FUNCTION]\n"
     "Lists every setting of a function (all three without FUNCTION) with its range,\n"
     "step and unit or its labels, and whether the unit takes it. Needs no unit.\n"},
    {"serve", 0, 0,
     "Usage: qiv72ctl serve [--port PORT | --unit NAME=PORT...] [--listen ADDR:PORT]\n"
     "         [--max-clients N] [--token-file FILE] [--view-token-file FILE]\n"
     "         [--tls-cert FILE --tls-key FILE] [--osc ADDR:PORT [--osc-allow CIDR...]]\n"
     "Owns the link to each unit and serves every client on the network: an HTTP\n"
     "API and a live WebSocket per unit (see docs/web-api.md). Units are\n"
     "numbered 1, 2, ... in the order given and named by --unit (a single --port is\n"
     "\"Unit 1\"); a unit whose port is missing or lost is tried again quietly. It\n"
     "listens on 127.0.0.1:8072 unless --listen says otherwise (0.0.0.0:8072 or\n"
     "[::]:8072 for the network, where it announces each unit with DNS-SD as\n"
     "\"QIV-72 NAME\" through Avahi, on Windows 10 and later through the system)\n"
     "and takes at most --max-clients connections (32). Every request needs the\n"
     "token (the view token changes nothing): from --token-file, QIV72_TOKEN or the\n"
     "file \"token\" in ~/.config/qiv72, on Windows in %APPDATA%\\QIV-72 (made on\n"
     "first use; \"view-token\" beside it). The first line on stdout is the URL to\n"
     "open, with the token (on a terminal also as a QR code). With --tls-cert and\n"
     "--tls-key (PEM files) it speaks HTTPS and WSS. Runs until Ctrl+C.\n"
     "The Windows build has no TLS and no QR code: it serves plain HTTP and prints\n"
     "the URL as text.\n"
     "With --osc it also speaks Open Sound Control on that UDP port (a PORT alone\n"
     "listens on 127.0.0.1): /qiv72/{unit}/{section}/{setting} and more, browsed at\n"
     "GET /osc (OSCQuery, with the token). OSC has no token: --osc-allow CIDR (again\n"
     "for each network) limits the senders it takes.\n"},
    {"help", 0, 1, "Usage: qiv72ctl help [COMMAND]\nThe help, or one command's.\n"},
};

// One option as the parser sees it; takesValue decides whether the parser pulls a value from
// "=value" or from the next argument.
struct OptionShape {
    const char* name;
    char shortName;  // 0: none
    bool takesValue;
};
// FindOption searches this table in order and returns the first match, so each long and short name
// must appear only once.
constexpr OptionShape Options[] = {
    {"--port", 'p', true},   {"--timeout", 't', true}, {"--seconds", 0, true},  {"--json", 0, false},
    {"--yes", 'y', false},   {"--clamp", 0, false},    {"--lenient", 0, false}, {"--dry-run", 0, false},
    {"--settings", 0, false}, {"--help", 'h', false},  {"--version", 0, false},
    {"--unit", 0, true},     {"--listen", 0, true},    {"--max-clients", 0, true},
    {"--token-file", 0, true}, {"--view-token-file", 0, true}, {"--tls-cert", 0, true}, {"--tls-key", 0, true},
    {"--osc", 0, true},      {"--osc-allow", 0, true},
};

// An argument as a message shows it: control characters (a line feed in a
// quoted argument) as \xNN, so that a usage error stays one line.
std::string Shown(const std::string& text) {
    // Builds a copy of the text in which each control byte becomes four visible characters.
    std::string out;
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Bytes from 0x20 upward pass unchanged, except DEL, so UTF-8 names stay readable.
        if (u >= 0x20 && u != 0x7F) {
            out += c;
            continue;
        }
        // "\x0a" plus its terminator needs five bytes, so eight is always enough.
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
        out += escaped;
    }
    return out;
}

// Accepts only text that strtod reads in full as a finite value above 0 and at most a day. For
// example, "1.5" and "2e1" pass, while "", "5s", "0", "-1", "inf" and "86401" fail. On failure
// *out is left unchanged.
bool ParseSeconds(const std::string& text, double* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // Clearing errno first means an ERANGE left over from an earlier call cannot fail this one.
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v) || v <= 0.0 || v > MaxSeconds) return false;
    *out = v;
    return true;
}

// Matches either an exact long name or exactly two characters "-x" for a short name. Combined
// forms such as "-pCOM3" match nothing and are reported as unknown options.
const OptionShape* FindOption(const std::string& arg) {
    for (const OptionShape& o : Options) {
        if (arg == o.name) return &o;
        if (o.shortName != 0 && arg.size() == 2 && arg[0] == '-' && arg[1] == o.shortName) return &o;
    }
    return nullptr;
}

// Stores one option's value in *out, or returns false with a message. Flags only ever become true.
// Value options overwrite an earlier value, except --unit and --osc-allow, which collect every
// occurrence.
bool Apply(const OptionShape& o, const std::string& value, CtlOptions* out, std::string* error) {
    const std::string name = o.name;
    if (name == "--port") {
        if (value.empty()) {
            *error = "--port needs a port name";
            return false;
        }
        out->port = value;
        // portGiven makes ParseCtlOptions skip the environment port, and portOnCommandLine keeps
        // apart a port that came from the command line.
        out->portGiven = true;
        out->portOnCommandLine = true;
    } else if (name == "--unit" || name == "--listen" || name == "--token-file" || name == "--view-token-file" ||
               name == "--tls-cert" || name == "--tls-key" || name == "--osc" || name == "--osc-allow") {
        if (value.empty()) {
            *error = name + " needs a value";
            return false;
        }
        // --unit entries keep the order they were given in, and that order is the order of the
        // units. --tls-key is the only name left for the final else.
        if (name == "--unit") out->units.push_back(value);
        else if (name == "--listen") out->listen = value;
        else if (name == "--token-file") out->tokenFile = value;
        else if (name == "--view-token-file") out->viewTokenFile = value;
        else if (name == "--tls-cert") out->tlsCert = value;
        else if (name == "--osc") out->osc = value;
        else if (name == "--osc-allow") out->oscAllow.push_back(value);
        else out->tlsKey = value;
    } else if (name == "--max-clients") {
        char* end = nullptr;
        errno = 0;
        const long n = std::strtol(value.c_str(), &end, 10);
        // The empty check comes first because strtol leaves end at the terminator for "", so *end
        // alone would not catch it. "32" passes; "0", "10001", "3x" and overflowing text are
        // refused.
        if (value.empty() || *end != '\0' || errno != 0 || n < 1 || n > MaxClientsLimit) {
            *error = "--max-clients needs a number from 1 to " + std::to_string(MaxClientsLimit) + ": \"" +
                     Shown(value) + "\"";
            return false;
        }
        out->maxClients = static_cast<int>(n);
    } else if (name == "--timeout" || name == "--seconds") {
        double s = 0.0;
        if (!ParseSeconds(value, &s)) {
            *error = name + " needs a number of seconds above 0: \"" + Shown(value) + "\"";
            return false;
        }
        // lround rounds to the nearest millisecond: 2.5 gives 2500. The one-day limit gives at
        // most 86,400,000, which fits in an int.
        if (name == "--timeout") out->timeoutMs = static_cast<int>(std::lround(s * MsPerSecond));
        else out->seconds = s;
    } else if (name == "--json") {
        out->json = true;
    } else if (name == "--yes") {
        out->yes = true;
    } else if (name == "--clamp") {
        out->clamp = true;
    } else if (name == "--lenient") {
        out->lenient = true;
    } else if (name == "--dry-run") {
        out->dryRun = true;
    } else if (name == "--settings") {
        out->settingsOnly = true;
    } else if (name == "--help") {
        out->help = true;
    } else if (name == "--version") {
        out->version = true;
    }
    return true;
}

}  // namespace

// The text is written out here rather than built from Commands or Options, so a new command or
// option has to be added to it separately.
const char* CtlUsage() {
    return "Usage: qiv72ctl [options] COMMAND [ARGUMENTS]\n"
           "Controls a QIV-72 audio unit on a serial port (38400 baud, 8N1).\n"
           "\n"
           "Commands (qiv72ctl help COMMAND for more):\n"
           "  status [NAME...]     function, link, memories, then NAME=VALUE per setting\n"
           "  get FILE|-           writes the running setup as a setup file\n"
           "  put FILE|-           loads a setup file, checked first, into the unit\n"
           "  set NAME=VALUE...    single settings by name\n"
           "  store N NAME         stores the running setup in memory N under NAME\n"
           "  recall N             recalls memory N\n"
           "  boot FUNCTION        \"Dual Mono\", \"Stereo\" or \"Analyser\"\n"
           "  watch                live meters (and the Analyser's bands)\n"
           "  backup DIR           every memory as \"NN NAME.c72\" in DIR\n"
           "  restore DIR          every such file of DIR back into its memory\n"
           "  capture FILE         records the unit's bytes with their times\n"
           "  list [FUNCTION]      the settings, their ranges and labels (no unit needed)\n"
           "  serve                serves the units to browsers and scripts (HTTP, WebSocket)\n"
           "  help [COMMAND]       this text, or a command's\n"
           "\n"
           "Options (also as --option=value):\n"
           "  -p, --port PORT      the serial port (default: $QIV72_PORT, else /dev/ttyUSB0;\n"
           "                       on Windows the window program's port, else COM2);\n"
           "                       a device server's socket://HOST:PORT or rfc2217://HOST:PORT\n"
           "  -t, --timeout S      seconds without a frame that count as no unit (5)\n"
           "      --json           status, watch, list: JSON\n"
           "      --seconds S      capture, watch: end after S seconds\n"
           "  -y, --yes            backup, restore: do not ask before the recalls start\n"
           "      --clamp          set: limit numbers out of range instead of refusing\n"
           "      --lenient        put, restore: read files as the window program does\n"
           "      --dry-run        restore: list what would be written where\n"
           "      --settings       status: only the setting lines\n"
           "      --unit N=PORT    serve: the unit named N on PORT (again for each unit)\n"
           "      --listen A:P     serve: the address and port to listen on (127.0.0.1:8072)\n"
           "      --max-clients N  serve: connections at most (32)\n"
           "      --token-file F   serve: the token on F's first line\n"
           "      --view-token-file F\n"
           "                       serve: the view-only token on F's first line\n"
           "      --tls-cert F     serve: HTTPS with the PEM certificate chain in F\n"
           "      --tls-key F      serve: and its PEM key in F (not in the Windows build)\n"
           "      --osc A:P        serve: Open Sound Control on UDP A:P (a port alone: 127.0.0.1)\n"
           "      --osc-allow NET  serve: OSC only from NET (192.168.1.0/24; again for each)\n"
           "  -h, --help           this text\n"
           "      --version        the version\n"
           "\n"
           "Backup and restore recall memories, and the unit's audio follows each recall;\n"
           "they ask first unless --yes. Before the first recall they write the live setup\n"
           "and the current memory into DIR/live.c72; afterwards, and after Ctrl+C,\n"
           "SIGTERM or SIGHUP, they put both back (a second Ctrl+C ends at once).\n"
           "\n"
           "Exit status:\n"
           "  0    done\n"
           "  1    the unit did not take something\n"
           "  2    usage error, a bad name or value, a file that cannot be read or written\n"
           "  3    no unit answering within the timeout, the port not available or lost\n"
           "  128+N  ended by signal N (130 Ctrl+C, 143 SIGTERM, 129 SIGHUP)\n"
           "\n"
           "Messages go to stderr. The port is opened exclusively.\n";
}

// Returns nullptr for a name not in Commands. ParseCtlOptions relies on this to refuse "help NAME"
// for an unknown NAME.
const char* CommandHelp(const std::string& command) {
    for (const CommandShape& c : Commands)
        if (command == c.name) return c.help;
    return nullptr;
}

// The command names in table order.
std::vector<std::string> CtlCommandNames() {
    std::vector<std::string> out;
    for (const CommandShape& c : Commands) out.push_back(c.name);
    return out;
}

// Each long name is followed by its short form if it has one: --port, -p, --timeout, -t,
// --seconds, and so on.
std::vector<std::string> CtlOptionNames() {
    std::vector<std::string> out;
    for (const OptionShape& o : Options) {
        out.push_back(o.name);
        if (o.shortName != 0) out.push_back(std::string("-") + o.shortName);
    }
    return out;
}

bool ParseCtlOptions(int argc, const char* const* argv, const char* environmentPort, const char* defaultPort,
                     CtlOptions* o, std::string* error) {
    // The command word and its arguments, in the order they appear, wherever options sit between
    // them.
    std::vector<std::string> positional;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // "-" alone is standard input or output, not an option.
        if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        const size_t eq = arg.find('=');
        // Only long options take "=value": "--port=COM3" splits, while "-p=COM3" is looked up
        // whole and refused as unknown. A later '=' inside the value stays in the value.
        const bool inlineValue = arg.compare(0, 2, "--") == 0 && eq != std::string::npos;
        const std::string name = inlineValue ? arg.substr(0, eq) : arg;
        const OptionShape* shape = FindOption(name);
        if (shape == nullptr) {
            *error = "unknown option " + Shown(name);
            return false;
        }
        std::string value;
        if (shape->takesValue) {
            if (inlineValue) {
                value = arg.substr(eq + 1);
            } else if (i + 1 < argc) {
                // The next argument is taken as the value even if it starts with '-', so "-p
                // --json" sets the port to "--json".
                value = argv[++i];
            } else {
                *error = std::string(shape->name) + " needs a value";
                return false;
            }
        } else if (inlineValue) {
            *error = std::string(shape->name) + " takes no value";
            return false;
        }
        if (!Apply(*shape, value, o, error)) return false;
    }
    // The port comes from the command line first, then from a non-empty environment value, then
    // from defaultPort. An empty environment variable counts as unset.
    if (!o->portGiven && environmentPort != nullptr && *environmentPort != '\0') {
        o->port = environmentPort;
        o->portGiven = true;
    }
    // With no port from anywhere and a null defaultPort, the port stays empty.
    if (o->port.empty()) o->port = defaultPort != nullptr ? defaultPort : "";
    // --version returns before any command check, so "qiv72ctl --version" needs no command and no
    // arguments are checked.
    if (o->version) return true;
    // A leading "help" word works like --help: "qiv72ctl help set" ends with help set and command
    // "set".
    if (!positional.empty() && positional[0] == "help") {
        o->help = true;
        positional.erase(positional.begin());
    }
    if (o->help) {
        // Only the first remaining word names the command to describe; any further words are
        // ignored.
        if (!positional.empty()) {
            if (CommandHelp(positional[0]) == nullptr) {
                *error = "no command " + Shown(positional[0]);
                return false;
            }
            o->command = positional[0];
        }
        return true;
    }
    if (positional.empty()) {
        *error = "no command given";
        return false;
    }
    o->command = positional[0];
    // args holds everything after the command word, which is what the minArgs and maxArgs limits
    // count.
    o->args.assign(positional.begin() + 1, positional.end());
    for (const CommandShape& c : Commands) {
        if (o->command != c.name) continue;
        // For example, "store 3" has one argument against a minimum of two and is refused, while
        // "status a b c" falls within 0 to 1000.
        if (o->args.size() < c.minArgs || o->args.size() > c.maxArgs) {
            *error = "wrong number of arguments for " + o->command + " (qiv72ctl help " + o->command + ")";
            return false;
        }
        return true;
    }
    *error = "unknown command " + Shown(o->command);
    return false;
}
