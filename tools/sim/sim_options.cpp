// Command line of qiv72sim.
#include "tools/sim/sim_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Accepts a whole argument as one finite double: strtod must consume every character, so "1.5"
// passes while "1.5x", "" and a null pointer fail. out is written only on success.
bool ParseNumber(const char* text, double* out) {
    if (text == nullptr || *text == '\0') return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    // errno catches values out of double's range and end == text catches an argument with no
    // digits. isfinite refuses "inf" and "nan", which strtod would otherwise read. Hexadecimal
    // forms such as "0x10" still pass.
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// A leading '-' is refused because strtoull would accept it and return the negated value wrapped
// into a huge unsigned number.
bool ParseSeed(const char* text, uint64_t* out) {
    if (text == nullptr || *text == '\0' || *text == '-') return false;
    char* end = nullptr;
    errno = 0;
    // Base 0 lets the seed be written in decimal, in hex with a 0x prefix or in octal with a
    // leading 0, so "010" seeds 8.
    const unsigned long long v = std::strtoull(text, &end, 0);
    // ERANGE refuses seeds beyond unsigned long long, and any trailing character, as in "12k",
    // fails.
    if (errno != 0 || *end != '\0') return false;
    *out = v;
    return true;
}

// Maps the three names to 1, 2 and 3 in the order the usage text lists them; 1 is also the field's
// default. Any other spelling, including other letter case, fails and leaves out unchanged.
bool ParseFunction(const char* text, int* out) {
    if (text == nullptr) return false;
    if (std::strcmp(text, "dual-mono") == 0) *out = 1;
    else if (std::strcmp(text, "stereo") == 0) *out = 2;
    else if (std::strcmp(text, "analyser") == 0) *out = 3;
    else return false;
    return true;
}

}  // namespace

const char* SimUsage() {
    return "Usage: qiv72sim (--link PATH | --device TTY) [options]\n"
           "A simulated QIV-72 audio unit on a serial line: it sends frames of its\n"
           "function all the time (38400 baud pace) and obeys the program's host frames.\n"
           "\n"
           "Port (one of them):\n"
           "  --link PATH          open a new pseudo-terminal and make PATH a symlink to\n"
           "                       its program side (e.g. a Wine prefix's dosdevices/com2);\n"
           "                       an existing symlink is replaced, anything else refused\n"
           "  --device TTY         use an existing serial port (38400 8N1, no flow control)\n"
           "\n"
           "Unit:\n"
           "  --function F         dual-mono (default), stereo or analyser\n"
           "  --seed N             seed of the meters and faults (default 1)\n"
           "  --boot-pause MS      silence while rebooting into another function\n"
           "                       (default 1500)\n"
           "\n"
           "Pace:\n"
           "  --speed N            run N times faster than the wire (default 1)\n"
           "  --burst              frames back to back, as fast as they are read\n"
           "\n"
           "Faults:\n"
           "  --corrupt P          fraction of frames sent with a bad checksum\n"
           "  --noise P            fraction of frames followed by 1 to 32 random bytes\n"
           "  --sync-in-data P     fraction of frames with a sync word inside their data\n"
           "  --unplug-after S     pull the cable after S seconds of unit time ...\n"
           "  --unplug-for S       ... for S seconds (silence both ways)\n"
           "                       SIGUSR1 pulls the cable, SIGUSR2 plugs it back in\n"
           "\n"
           "Replay:\n"
           "  --replay FILE        play a capture of a unit (qiv72ctl capture) instead of\n"
           "                       the unit's own frames, with its pauses, looping; host\n"
           "                       frames are still received and logged. Not with --burst\n"
           "                       or the faults above\n"
           "\n"
           "Operating the unit:\n"
           "  --control FILE       whenever FILE appears, its name=value lines (names as in\n"
           "                       the state file) set the unit's settings as its own front\n"
           "                       panel would, and FILE is removed; write it elsewhere and\n"
           "                       rename it into place\n"
           "\n"
           "Observing:\n"
           "  --host-log FILE      one line per valid host frame received: its 8 bytes\n"
           "                       in hex; invalid ones on lines starting with '#'\n"
           "  --host-log-clock     end each host log line with a blank and the time its\n"
           "                       last byte was read: CLOCK_MONOTONIC seconds with six\n"
           "                       decimals (for latency measurements)\n"
           "  --frame-log FILE     one line per frame sent: the time its last byte was\n"
           "                       written, on the same clock as --host-log-clock\n"
           "  --state-file FILE    the unit's settings and memories as name=value lines,\n"
           "                       rewritten (atomically) on every change\n"
           "  --quiet              no start and end messages on stderr\n"
           "  --help               this text\n"
           "\n"
           "Times and the unplug and vanish windows are unit time: --speed shortens them.\n"
           "SIGINT and SIGTERM end the simulator and remove the --link symlink.\n";
}

// Walks argv once and fills o in place, so a field keeps its struct default unless named, and a
// repeated option keeps its last value. The combinations of options are checked after the loop.
// Returns false with the first problem in error.
bool ParseSimOptions(int argc, const char* const* argv, SimOptions* o, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The next argument is the candidate value even when it starts with "--", so "--link
        // --quiet" makes "--quiet" the link path.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // need turns a failed check into the message: "needs a value" when argv ends here,
        // otherwise the offending value quoted.
        auto need = [&](bool ok) {
            if (!ok) *error = value == nullptr ? arg + " needs a value" : "bad value for " + arg + ": " + value;
            return ok;
        };
        // Shared by the three fault options: a value from 0 to 1 inclusive, whose argument is
        // consumed only on success.
        auto fraction = [&](double* out) {
            double v = 0.0;
            if (!need(ParseNumber(value, &v) && v >= 0.0 && v <= 1.0)) return false;
            *out = v;
            // Every option that takes a value steps i past it, so the loop never reads the value
            // as an option.
            ++i;
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            o->help = true;
        } else if (arg == "--burst") {
            o->burst = true;
        } else if (arg == "--quiet") {
            o->quiet = true;
        } else if (arg == "--host-log-clock") {
            o->hostLogClock = true;
        } else if (arg == "--replay") {
            if (!need(value != nullptr && *value != '\0')) return false;
            o->replay = value;
            ++i;
        } else if (arg == "--link" || arg == "--device" || arg == "--host-log" || arg == "--state-file" ||
                   arg == "--control" || arg == "--frame-log") {
            if (!need(value != nullptr && *value != '\0')) return false;
            // One branch serves six path options. The conditional chain picks the field by name,
            // with "--control" as the fall-through case.
            std::string& target = arg == "--link" ? o->link : arg == "--device" ? o->device
                                : arg == "--host-log" ? o->hostLog : arg == "--state-file" ? o->stateFile
                                : arg == "--frame-log" ? o->frameLog : o->controlFile;
            target = value;
            ++i;
        } else if (arg == "--function") {
            if (!need(ParseFunction(value, &o->function))) return false;
            ++i;
        } else if (arg == "--seed") {
            if (!need(ParseSeed(value, &o->seed))) return false;
            ++i;
        } else if (arg == "--speed") {
            double v = 0.0;
            // Zero and negative speeds are refused, as is anything above a thousand.
            if (!need(ParseNumber(value, &v) && v > 0.0 && v <= 1000.0)) return false;
            o->speed = v;
            ++i;
        } else if (arg == "--corrupt") {
            if (!fraction(&o->corrupt)) return false;
        } else if (arg == "--noise") {
            if (!fraction(&o->noise)) return false;
        } else if (arg == "--sync-in-data") {
            if (!fraction(&o->syncInData)) return false;
        } else if (arg == "--unplug-after" || arg == "--unplug-for" || arg == "--boot-pause" ||
                   arg == "--vanish-after" || arg == "--vanish-for") {
            double v = 0.0;
            // Seconds for the unplug and vanish times, milliseconds for the boot pause, all from 0
            // to 1e7. Nothing here converts them.
            if (!need(ParseNumber(value, &v) && v >= 0.0 && v <= 1e7)) return false;
            (arg == "--unplug-after"  ? o->unplugAfter
             : arg == "--unplug-for"  ? o->unplugFor
             : arg == "--vanish-after" ? o->vanishAfter
             : arg == "--vanish-for"  ? o->vanishFor
                                      : o->bootPauseMs) = v;
            ++i;
        } else {
            *error = "unknown option " + arg;
            return false;
        }
    }
    // With --help the combination checks below are skipped, but a bad or unknown option anywhere
    // on the line has already failed in the loop.
    if (o->help) return true;
    // Exactly one port: equal emptiness means both are missing or both are given.
    if (o->link.empty() == o->device.empty()) {
        *error = "give one of --link PATH or --device TTY";
        return false;
    }
    // Only --burst and the line faults clash with a replay; the unplug options may still be
    // combined with it.
    if (!o->replay.empty() && (o->burst || o->corrupt > 0.0 || o->noise > 0.0 || o->syncInData > 0.0)) {
        *error = "--replay plays the capture as it is: not with --burst or line faults";
        return false;
    }
    if (o->hostLogClock && o->hostLog.empty()) {
        *error = "--host-log-clock needs --host-log FILE";
        return false;
    }
    // The default of -1 for the start marks "not given", so a start of 0 counts as given. Example:
    // --unplug-after 0 --unplug-for 2 pulls the cable for the first two seconds, while
    // --unplug-after 5 alone, or with --unplug-for 0, is refused.
    if ((o->unplugAfter >= 0.0) != (o->unplugFor > 0.0)) {
        *error = "--unplug-after and --unplug-for go together";
        return false;
    }
    if ((o->vanishAfter >= 0.0) != (o->vanishFor > 0.0)) {
        *error = "--vanish-after and --vanish-for go together";
        return false;
    }
    // Vanishing takes away the simulator's own pseudo-terminal, so it is refused with --device.
    if (o->vanishAfter >= 0.0 && o->link.empty()) {
        *error = "--vanish-after needs --link (a pseudo-terminal the simulator can take away)";
        return false;
    }
    return true;
}
