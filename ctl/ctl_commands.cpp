/*
 * Carries out each qiv72ctl command against a unit through a UnitSession and the UnitLink wrapped
 * around it. Ctl::Run picks the command by name, and most commands first Connect, which opens the
 * port and waits until the table has taken over the unit's first frame. A command then either sets
 * a field of session_.requests or marks table records, and calls Wait. Wait runs the link until a
 * predicate holds or a frame budget runs out, and Outcome turns that into an exit code. Values go
 * out through Aim and SendAndConfirm. Backup and restore write the live setup to disk before any
 * change, and both always end in PutBack.
 */
#include "ctl/ctl_commands.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "ctl/capture_file.h"
#include "ctl/console.h"
#include "setup/settings_list.h"
#include "setup/setting_values.h"
#include "ctl/net_port.h"
#include "setup/setup_text.h"
#include "ctl/unit_link.h"
#include "link/frame_receiver.h"
#include "link/host_encoder.h"
#include "link/link_state.h"
#include "link/unit_memories.h"
#include "link/unit_session.h"
#include "link/user_change.h"
#include "model/param_ids.h"
#include "model/param_tables.h"
#include "setup/setup_file.h"

namespace {

// The most a setup file may hold; ReadWholeFile refuses a larger one for put and restore.
constexpr size_t SetupFileLimit = 1024 * 1024;
// How many near names NoSuchSetting offers for a misspelt setting.
constexpr size_t ClosestNameCount = 3;
// Frames a request may take before the unit counts as not taking it: a
// store or recall is answered every third frame, the memory names walk
// through 16 frames, a recall is taken over for RecallSettleFrames.
constexpr uint64_t RequestFrameBudget = 60;
// Frames WaitForMemoryNames and the name check after a store may take.
constexpr uint64_t NameFrameBudget = 40;
// Frames the unit may take to come back in the asked function after a boot request.
constexpr uint64_t BootFrameBudget = 120;
// Frames a batch of values may take: one per answer, sent again after a
// differing report, with room for frames spoilt on the line.
constexpr uint64_t ValueFrameBase = 60;
// With 5 targets the budget is 60 + 8 * 5 = 100 frames.
constexpr uint64_t ValueFramesEach = 8;
// The text display is redrawn at most this often; JSON prints each time the link's predicate runs.
constexpr int WatchRefreshMs = 100;
// How long after its last answer the tool waits for the unit's reports
// before it names values the unit did not take: six frames at the wire's
// pace.
constexpr int64_t SettleAfterWriteUs = 250000;
constexpr int64_t MicrosPerMs = 1000;
constexpr long long MsPerSecond = 1000;
// Width in characters of a band bar at full level.
constexpr int BandWidthChars = 40;

// Messages go to standard error with the tool's name, so standard output carries only data.
void Say(const std::string& text) { std::fprintf(stderr, "qiv72ctl: %s\n", text.c_str()); }

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    // Comma-separated; an empty list gives an empty string.
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Any of the three send flags means a send is still outstanding, so the record does not count as
// confirmed even when its value matches.
bool Flagged(const ParamDesc& p) { return (p.flags & (SendPending | JustSent | Resend)) != 0; }

// A value on its way to the unit: the record, and what the unit holds once
// it has taken the value (after the wire's rounding).
struct Target {
    ParamDesc* record;
    double wire;
};

class Ctl {
public:
    // o_ is held by reference, so the options must outlive the Ctl; link_ works on the same
    // session.
    Ctl(UnitSession& session, const CtlOptions& o) : session_(session), o_(o), link_(session) {}

    // An unknown command name gives ExitUsage without a message.
    int Run() {
        const std::string& c = o_.command;
        if (c == "status") return Status();
        if (c == "get") return Get();
        if (c == "put") return Put();
        if (c == "set") return Set();
        if (c == "store") return Store();
        if (c == "recall") return Recall();
        if (c == "boot") return Boot();
        if (c == "watch") return Watch();
        if (c == "backup") return Backup();
        if (c == "restore") return Restore();
        if (c == "capture") return Capture();
        if (c == "list") return List();
        return ExitUsage;
    }

private:
    // --- List: the tables, no unit --------------------------------------

    int List() {
        // Without an argument all three functions are listed; list never opens the port.
        std::vector<int> functions = {FunctionDualMono, FunctionStereo, FunctionAnalyser};
        if (!o_.args.empty()) {
            const int f = FunctionFromArgument(o_.args[0]);
            if (f == FunctionNone)
                return Fail(ExitUsage, "list takes \"Dual Mono\", \"Stereo\" or \"Analyser\": \"" + o_.args[0] + "\"");
            functions = {f};
        }
        std::fputs((o_.json ? SettingsListJson(functions) : SettingsListText(functions)).c_str(), stdout);
        return FlushOutput();
    }

    // --- The link --------------------------------------------------------

    int Fail(int code, const std::string& text) {
        Say(text);
        return code;
    }

    // Maps how a wait ended to an exit code; ExitDone when it held.
    int Outcome(LinkOutcome r, const std::string& what) {
        switch (r) {
            case LinkOutcome::Done: return ExitDone;
            case LinkOutcome::NoUnit:
            {
                char seconds[32];
                // Timeout shown in seconds with one decimal: 2500 ms gives "2.5".
                std::snprintf(seconds, sizeof seconds, "%.1f", o_.timeoutMs / 1000.0);
                return Fail(ExitNoUnit, "no unit answering on " + o_.port + " within " + seconds + " s");
            }
            case LinkOutcome::PortFailed: return Fail(ExitNoUnit, PortErrorText(link_.LastError()));
            case LinkOutcome::Interrupted: return Fail(InterruptExitStatus(), "interrupted");
            // `what` completes the sentence, e.g. "the unit did not recall memory 3".
            case LinkOutcome::GaveUp: return Fail(ExitNotTaken, "the unit did not " + what);
        }
        // Reached only for a value outside the enumeration.
        return ExitNotTaken;
    }

    int Wait(const std::function<bool()>& done, uint64_t maxFrames, const std::string& what) {
        return Outcome(link_.Run(done, maxFrames), what);
    }

    // The port's error, with what to do about the common ones.
    std::string PortErrorText(const SerialError& e) const {
        std::string text = SerialErrorText(o_.port, e);
        // NotFound points to --port and QIV72_PORT; EACCES points to the port's permissions.
        if (e.result == SerialResult::NotFound)
            text += "; name the unit's port with --port PORT or QIV72_PORT";
        else if (e.osError == EACCES)
            text += "; the user needs permission for it (on most systems: membership of the dialout group)";
        return text;
    }

    // Opens the port and waits for the unit's first frame, which the
    // table takes over as it is.
    int Connect() {
        SerialError e;
        // An open failure is reported before any frame is waited for.
        if (link_.Open(o_.port, o_.timeoutMs, &e) != SerialResult::Ok) return Fail(ExitNoUnit, PortErrorText(e));
        return Wait(
            [this] {
                // Done once the unit is online, its function is known and takeOverFrames has
                // counted down to zero.
                return session_.link.online != 0 && session_.link.deviceFunction != FunctionNone &&
                       session_.link.takeOverFrames == 0;
            },
            0, "answer");
    }

    // The unit walks through its memory names one per frame. A name the
    // unit sends as NUL bytes never shows as reported: after two walks it
    // counts as empty.
    int WaitForMemoryNames() {
        const int count = MemoryCountFor(session_.link.deviceFunction);
        // The deadline is fixed when the call starts: two full walks through MemoryCount names
        // from the current frame.
        const uint64_t walksEnd = link_.Frames() + 2 * MemoryCount;
        return Wait(
            [this, count, walksEnd] {
                // Past the deadline the wait ends as done even with names unreported, so a name
                // sent as NUL bytes does not fail the command.
                if (link_.Frames() >= walksEnd) return true;
                for (int m = 1; m <= count; ++m)
                    if (!MemoryNameReported(session_, m)) return false;
                return true;
            },
            NameFrameBudget, "report its memory names");
    }

    // --- Values ----------------------------------------------------------

    // Sends what is marked and waits until the unit reports every target,
    // or until nothing is left to send and some value still differs.
    int SendAndConfirm(const std::vector<Target>& targets, const char* verb) {
        const int function = session_.link.deviceFunction;
        // The progress line is written only to a terminal, where "\r" rewrites it in place.
        const bool progress = StderrIsTerminal();
        auto confirmed = [&targets] {
            size_t n = 0;
            // A target counts once no flag is set and the table holds exactly its wire value.
            for (const Target& t : targets) n += !Flagged(*t.record) && t.record->value == t.wire;
            return n;
        };
        // Nothing left to send, and the unit has had the time to report
        // what went last: frames read in a burst after the tool fell behind
        // were sent before it, and must not count as its answer.
        auto settled = [this, &targets] {
            for (const Target& t : targets)
                if (Flagged(*t.record)) return false;
            // Also nothing queued to transmit, no take-over running, and at least 250 ms since the
            // last write.
            return session_.link.transmitCount == 0 && session_.link.takeOverFrames == 0 &&
                   MonotonicMicros() - link_.LastWriteUs() >= SettleAfterWriteUs;
        };
        bool functionChanged = false;
        const int r = Wait(
            [&] {
                // The assignment's value, true, ends the wait: the targets belong to the table of
                // the former function.
                if (session_.link.deviceFunction != function) return functionChanged = true;
                const size_t n = confirmed();
                if (progress) std::fprintf(stderr, "\r%s: %zu of %zu values confirmed ", verb, n, targets.size());
                // Ends when every target is confirmed, or when settled with some still differing,
                // which the list of refusals below then names.
                return n == targets.size() || settled();
            },
            ValueFrameBase + ValueFramesEach * targets.size(), "take every value");
        if (progress) std::fputs("\n", stderr);
        // A lost unit or a signal says so already; what was not confirmed
        // then is no refusal of the unit's.
        if (r != ExitDone && r != ExitNotTaken) return r;
        if (functionChanged) return Fail(ExitNotTaken, "the unit changed its function meanwhile");
        std::vector<std::string> refused;
        for (const Target& t : targets)
            if (Flagged(*t.record) || t.record->value != t.wire) refused.push_back(t.record->name);
        if (!refused.empty()) return Fail(ExitNotTaken, "the unit did not take: " + Join(refused));
        return r;
    }

    // A marked record goes out as the encoder sends it; the table holds that
    // value, so that the unit's report of it counts as equal.
    static Target Aim(int function, ParamDesc* record) {
        // A pending value is first rounded as the encoder will send it, so the unit's report of
        // that same value compares equal.
        if (record->flags & SendPending) record->value = WireValue(function, *record, record->value);
        return {record, WireValue(function, *record, record->value)};
    }

    // Loads setup text into the running function and confirms it.
    int PutText(const std::string& text, const char* verb, std::string* comment) {
        const int function = session_.link.deviceFunction;
        ParamDesc* table = TableByNumber(session_.tables, function);
        const int count = TableRecordCount(function);
        // The names are taken before LoadSetupText changes the table; LoadSetupText returns the
        // setup's comment.
        const std::vector<const ParamDesc*> named = SetupEntriesNamed(session_, text, table, count);
        const std::string c = LoadSetupText(session_, text, table, count);
        if (comment != nullptr) *comment = c;
        std::vector<Target> targets;
        for (const ParamDesc* p : named)
            if (FindParamCommand(function, p->id) != nullptr) targets.push_back(Aim(function, const_cast<ParamDesc*>(p)));
        return SendAndConfirm(targets, verb);
    }

    // --- Commands --------------------------------------------------------

    // The settings named on the command line (all without names); false
    // after a message for a name the function lacks.
    bool NamedSettings(int function, const std::vector<std::string>& names, std::vector<ParamDesc*>* out) {
        // Without names, every unit setting of the function.
        if (names.empty()) {
            *out = UnitSettingsOf(session_.tables, function);
            return true;
        }
        for (const std::string& name : names) {
            ParamDesc* p = FindUnitSetting(session_.tables, function, name);
            if (p == nullptr) {
                // Stops at the first unknown name; `out` may already hold earlier ones.
                NoSuchSetting(function, name);
                return false;
            }
            out->push_back(p);
        }
        return true;
    }

    void NoSuchSetting(int function, const std::string& name) {
        Say("the " + std::string(FunctionName(function)) + " function has no setting \"" + name +
            "\"; closest: " + Join(ClosestSettingNames(session_.tables, function, name, ClosestNameCount)));
    }

    int Status() {
        // This pattern goes on only when the result is ExitDone, so it relies on ExitDone being
        // zero, as every command below does.
        if (int r = Connect()) return r;
        const int function = session_.link.deviceFunction;
        std::vector<ParamDesc*> settings;
        if (!NamedSettings(function, o_.args, &settings)) return ExitUsage;
        // Only the settings: no need to wait for the memory names.
        const bool settingsOnly = o_.settingsOnly || !o_.args.empty();
        if (!settingsOnly)
            if (int r = WaitForMemoryNames()) return r;
        // Zero also drops the memory part for a function with no memories.
        const int memories = settingsOnly ? 0 : MemoryCountFor(function);
        // The shape is
        // {"function","online","currentMemory","memories":[{"number","name"}],"settings":{...}},
        // or only "settings" when settingsOnly holds.
        if (o_.json) {
            std::string out = "{";
            if (!settingsOnly) {
                out += "\"function\":" + JsonString(FunctionName(function)) +
                       ",\"online\":" + (session_.link.online ? "true" : "false");
                if (memories > 0) {
                    out += ",\"currentMemory\":" + std::to_string(session_.link.currentMemory) + ",\"memories\":[";
                    for (int m = 1; m <= memories; ++m)
                        out += (m > 1 ? "," : "") + std::string("{\"number\":") + std::to_string(m) +
                               ",\"name\":" + JsonString(ReportedMemoryName(session_, m)) + "}";
                    out += "]";
                }
                out += ",";
            }
            out += "\"settings\":{";
            for (size_t i = 0; i < settings.size(); ++i)
                out += (i > 0 ? "," : "") + JsonString(settings[i]->name) + ":" + SettingJson(*settings[i]);
            // The two braces close the settings object and the outer object.
            std::printf("%s}}\n", out.c_str());
            return FlushOutput();
        }
        if (!settingsOnly) {
            std::printf("Function=%s\nLink=%s\n", FunctionName(function), session_.link.online ? "ONLINE" : "OFFLINE");
            if (memories > 0) {
                std::printf("Current Memory=%d\n", static_cast<int>(session_.link.currentMemory));
                for (int m = 1; m <= memories; ++m)
                    std::printf("Memory %d=%s\n", m, ReportedMemoryName(session_, m).c_str());
            }
        }
        for (const ParamDesc* p : settings) std::printf("%s=%s\n", p->name, SettingText(*p).c_str());
        return FlushOutput();
    }

    // Standard output written out; a closed or full output is an error a
    // script must see.
    int FlushOutput() {
        // Either a failed flush or the stream's error flag counts, e.g. output redirected to a
        // full disk.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) return Fail(ExitUsage, "cannot write to standard output");
        return ExitDone;
    }

    int Get() {
        if (int r = Connect()) return r;
        const std::string text = FormatSetupText(session_.tables, session_.link.deviceFunction, "");
        // "-" prints the setup to standard output and writes no file.
        if (o_.args[0] == "-") {
            std::fwrite(text.data(), 1, text.size(), stdout);
            return FlushOutput();
        }
        const std::string path = WithSetupExtension(session_.link.deviceFunction, o_.args[0]);
        std::string error;
        // A device is written as it is; a file beside and renamed.
        const bool written = path.rfind("/dev/", 0) == 0 ? WriteDevice(path, text, &error)
                                                          : WriteFileReplacing(path, text, &error);
        if (!written) return Fail(ExitUsage, error);
        // Prints the path actually written, which WithSetupExtension may have changed from the
        // argument.
        std::printf("%s\n", path.c_str());
        return FlushOutput();
    }

    static bool WriteDevice(const std::string& path, const std::string& text, std::string* error) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        const bool ok = f != nullptr && std::fwrite(text.data(), 1, text.size(), f) == text.size();
        if (f != nullptr && std::fclose(f) != 0) *error = "cannot write " + path;
        if (!ok) *error = "cannot write " + path;
        // A failed open, a short write and a failed close give the same message; success needs
        // `error` to arrive empty, as Get passes it.
        return ok && error->empty();
    }

    // The problems of a setup file, each on a line of its own; true when
    // they refuse it (strict reading), false when they were only named.
    bool ReportProblems(const std::string& shown, const std::vector<SetupProblem>& problems, bool refuse) {
        for (const SetupProblem& p : problems) {
            const std::string where = p.line > 0 ? shown + ":" + std::to_string(p.line) : shown;
            // When only named, the text says in parentheses what lenient reading does with it.
            Say(where + ": " + p.text + (refuse ? "" : std::string(" (") + p.lenientOutcome + ")"));
        }
        if (refuse && !problems.empty()) Say(shown + ": nothing sent (--lenient reads it as the window program does)");
        // True only when refusing and at least one problem exists.
        return refuse && !problems.empty();
    }

    int Put() {
        const std::string& file = o_.args[0];
        // Messages name "standard input" for "-".
        const std::string shown = file == "-" ? "standard input" : file;
        std::string text, error;
        if (!ReadWholeFile(file, SetupFileLimit, &text, &error)) return Fail(ExitUsage, error);
        const int fileFunction = SetupFunctionOfText(text);
        // What needs no unit is refused before the port opens.
        if (!o_.lenient) {
            std::vector<SetupProblem> problems = CheckSetupText(text, fileFunction);
            // Without a recognised function only the first problem is named.
            if (fileFunction == FunctionNone) problems.resize(std::min<size_t>(problems.size(), 1));
            if (ReportProblems(shown, problems, true)) return ExitUsage;
        }
        if (int r = Connect()) return r;
        const int function = session_.link.deviceFunction;
        // The unit's function is known only after connecting, so a strict mismatch is refused
        // here; nothing has been sent yet.
        if (!o_.lenient && fileFunction != function) {
            Say(shown + ":1: a " + FunctionName(fileFunction) + " setup; the unit runs " + FunctionName(function) +
                ": nothing sent (--lenient loads the settings " + FunctionName(function) + " has)");
            return ExitUsage;
        }
        if (o_.lenient) {
            std::vector<SetupProblem> problems = CheckSetupText(text, function);
            if (fileFunction != FunctionNone && fileFunction != function) {
                const std::vector<std::string> skipped =
                    SetupNamesSkipped(text, TableByNumber(session_.tables, function), TableRecordCount(function));
                Say(shown + " is a " + FunctionName(fileFunction) + " setup; the unit runs " + FunctionName(function) +
                    ": loading the settings " + FunctionName(function) + " has" +
                    (skipped.empty() ? "" : "; skipped: " + Join(skipped)));
                problems.erase(std::remove_if(problems.begin(), problems.end(),
                                              [](const SetupProblem& p) { return p.line == 1 || p.unknownName; }),
                               problems.end());
            }
            ReportProblems(shown, problems, false);
        }
        // Lenient reading loads the text even when problems were named.
        return PutText(text, "put", nullptr);
    }

    int Set() {
        if (int r = Connect()) return r;
        const int function = session_.link.deviceFunction;
        // Every argument is checked before anything changes.
        std::vector<std::pair<ParamDesc*, double>> changes;
        std::vector<std::string> notes;
        for (const std::string& arg : o_.args) {
            const size_t eq = arg.find('=');
            if (eq == std::string::npos) return Fail(ExitUsage, "expected NAME=VALUE: " + arg);
            const std::string name = arg.substr(0, eq);
            ParamDesc* p = FindUnitSetting(session_.tables, function, name);
            if (p == nullptr) {
                NoSuchSetting(function, name);
                return ExitUsage;
            }
            for (const auto& c : changes)
                if (c.first == p) return Fail(ExitUsage, std::string(p->name) + " is given twice: nothing sent");
            // With --clamp an out-of-range value may be brought into range and a note says so.
            const ValueReading v = ParseSettingValue(*p, arg.substr(eq + 1), o_.clamp);
            if (!v.ok) return Fail(ExitUsage, v.error);
            if (!v.note.empty()) notes.push_back(v.note);
            changes.emplace_back(p, v.value);
        }
        for (const std::string& note : notes) Say(note + " (--clamp)");
        std::vector<Target> targets;
        for (auto& [p, v] : changes) {
            // Every change is committed before any Target is aimed, after all arguments passed
            // their checks.
            CommitUserValue(session_, *p, v, SendHoldFrames);
            targets.push_back(Aim(function, p));
        }
        return SendAndConfirm(targets, "set");
    }

    // Memory number argument of the running function; 0 after a message.
    int MemoryArgument(const std::string& text) {
        // Zero memories gives a message and 0, which callers turn into ExitUsage.
        const int count = MemoryCountFor(session_.link.deviceFunction);
        if (count == 0) {
            Say(std::string("the ") + FunctionName(session_.link.deviceFunction) + " function has no memories");
            return 0;
        }
        char* end = nullptr;
        const long n = std::strtol(text.c_str(), &end, 10);
        // strtol with the end check refuses "", "3x", "0" and numbers past the count: with 4
        // memories, "5" fails.
        if (text.empty() || *end != '\0' || n < 1 || n > count) {
            Say("memory numbers of the " + std::string(FunctionName(session_.link.deviceFunction)) +
                " function are 1 to " + std::to_string(count) + ": " + text);
            return 0;
        }
        return static_cast<int>(n);
    }

    int StoreAs(int memory, const std::string& name) {
        const std::string problem = MemoryNameProblem(name);
        char storeName[StoreNameSize];
        // A valid name that still does not fit the store's name chunks is refused with the
        // dialog's own message.
        if (!problem.empty() || BuildStoreName(name.c_str(), storeName) == StoreNameResult::TooLong)
            return Fail(ExitUsage, problem.empty() ? "Only 10 chars allowed." : problem);
        // The request is the slot, the built name and its chunk count; the wait ends when the slot
        // and the chunk count are both back to zero.
        session_.requests.storeSlot = memory;
        std::memcpy(session_.requests.storeName, storeName, sizeof storeName);
        session_.requests.storeNameChunksLeft = StoreNameChunks;
        if (int r =
                Wait([this] { return session_.requests.storeSlot == 0 && session_.requests.storeNameChunksLeft == 0; },
                     RequestFrameBudget, "take the store"))
            return r;
        // The unit reports the stored name when its walk through the
        // memories comes round; an older report does not count.
        session_.link.memoryNames[memory][0] = '\0';
        std::string expected = name;
        // '@' compares as a blank and trailing blanks go: "LIVE@@" is expected back as "LIVE".
        std::replace(expected.begin(), expected.end(), '@', ' ');
        while (!expected.empty() && expected.back() == ' ') expected.pop_back();
        return Wait(
            [&] { return MemoryNameReported(session_, memory) && ReportedMemoryName(session_, memory) == expected; },
            NameFrameBudget, "report the stored name of memory " + std::to_string(memory));
    }

    int RecallMemory(int memory) {
        session_.requests.recallSlot = memory;
        return Wait(
            [this, memory] {
                // Done once the request is cleared, the unit reports this memory as current and
                // the take-over has ended.
                return session_.requests.recallSlot == 0 && session_.link.currentMemory == memory &&
                       session_.link.takeOverFrames == 0;
            },
            RequestFrameBudget, "recall memory " + std::to_string(memory));
    }

    int Store() {
        // Refused as typed, before the letters become capitals.
        if (const std::string problem = MemoryNameProblem(o_.args[1]); !problem.empty()) return Fail(ExitUsage, problem);
        if (int r = Connect()) return r;
        const int memory = MemoryArgument(o_.args[0]);
        if (memory == 0) return ExitUsage;
        return StoreAs(memory, StoreDialogName(o_.args[1]));
    }

    int Recall() {
        if (int r = Connect()) return r;
        const int memory = MemoryArgument(o_.args[0]);
        return memory == 0 ? ExitUsage : RecallMemory(memory);
    }

    int Boot() {
        // The function name is checked before the port opens.
        const int target = FunctionFromArgument(o_.args[0]);
        if (target == FunctionNone)
            return Fail(ExitUsage, "boot takes \"Dual Mono\", \"Stereo\" or \"Analyser\": \"" + o_.args[0] + "\"");
        if (int r = Connect()) return r;
        // A unit already running the target is left alone: nothing is sent.
        if (session_.link.deviceFunction == target) return ExitDone;
        session_.requests.bootRequest = BootCodeFor(target);
        return Wait(
            [this, target] {
                return session_.link.deviceFunction == target && session_.link.online != 0 &&
                       session_.link.takeOverFrames == 0;
            },
            BootFrameBudget, std::string("boot into ") + FunctionName(target));
    }

    // --- Watch -----------------------------------------------------------

    static std::string Number(double v) {
        // A non-finite reading prints as null, valid in JSON and shown as such in the text
        // display.
        if (!std::isfinite(v)) return "null";
        char text[32];
        // One decimal: -12.34 gives "-12.3".
        std::snprintf(text, sizeof text, "%.1f", v);
        return text;
    }

    // The wall-clock time as UTC ISO 8601 with milliseconds.
    static std::string UtcNow() {
        const auto now = std::chrono::system_clock::now();
        const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
        // Milliseconds within the second: 1234 ms since the epoch gives 234.
        const long long ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % MsPerSecond;
        char text[40];
        const std::tm* utc = std::gmtime(&seconds);
        // If gmtime fails the time is an empty string.
        if (utc == nullptr) return "";
        const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", utc);
        // ".mmmZ" goes after the n characters strftime wrote.
        std::snprintf(text + n, sizeof text - n, ".%03lldZ", ms);
        return text;
    }

    // False once the output is closed or fails.
    bool PrintWatchJson(uint64_t frame, int function) const {
        std::string out = "{\"frame\":" + std::to_string(frame) + ",\"time\":" + JsonString(UtcNow()) +
                          ",\"function\":" + JsonString(FunctionName(function)) + ",\"meters\":{";
        const std::vector<MeterReading> meters = MetersOf(session_.tables, function);
        for (size_t i = 0; i < meters.size(); ++i)
            out += (i > 0 ? "," : "") + JsonString(meters[i].name) + ":" + Number(meters[i].record->value);
        out += "}";
        if (function == FunctionAnalyser) {
            out += ",\"bands\":[";
            for (int b = 0; b < AnalyserBandCount(session_.tables); ++b)
                out += (b > 0 ? "," : "") + Number(AnalyserBandLevel(session_.tables, b));
            out += "]";
        }
        out += "}\n";
        // A short write or a failed flush returns false, which ends the watch.
        return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0;
    }

    bool PrintWatchText(uint64_t frame, int function, bool inPlace) const {
        // In place: the cursor goes home, each line clears its rest, and "\x1b[J" at the end
        // clears below, so a shorter frame leaves no old lines.
        std::string out = inPlace ? "\x1b[H" : "";
        const char* clear = inPlace ? "\x1b[K\n" : "\n";
        out += std::string(FunctionName(function)) + "  " + (session_.link.online ? "ONLINE" : "OFFLINE") + "  frame " +
               std::to_string(frame) + clear;
        for (const MeterReading& m : MetersOf(session_.tables, function)) {
            char line[96];
            std::snprintf(line, sizeof line, "%-28s %8s", m.name.c_str(), Number(m.record->value).c_str());
            out += line + std::string(clear);
        }
        for (int b = 0; function == FunctionAnalyser && b < AnalyserBandCount(session_.tables); ++b) {
            const double v = AnalyserBandLevel(session_.tables, b);
            // The bar is 1 - v / floor clamped to 0..1: 0 dB fills it, the floor empties it, half
            // the floor fills half; a non-finite level gives no bar.
            const double f = std::isfinite(v) ? std::clamp(1.0 - v / AnalyserBandFloorDb, 0.0, 1.0) : 0.0;
            char line[96];
            std::snprintf(line, sizeof line, "Band %2d %7s ", b + 1, Number(v).c_str());
            // The width is truncated: a fraction of 0.5 gives 20 '#'.
            out += line + std::string(static_cast<size_t>(f * BandWidthChars), '#') + clear;
        }
        if (inPlace) out += "\x1b[J";
        return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0;
    }

    int Watch() {
        if (int r = Connect()) return r;
        // A unit on a device server is watched across the server's restarts
        // and network drops; a local adapter that is pulled ends the watch.
        link_.SetReconnect(IsNetworkPortName(o_.port));
        const bool inPlace = !o_.json && EnableTerminalSequences();
        // The screen is cleared once; each frame then redraws from the top.
        if (inPlace) std::fputs("\x1b[H\x1b[2J", stdout);
        // end 0 means no time limit; --seconds 2.5 ends 2,500,000 µs from now.
        const int64_t end = o_.seconds > 0.0 ? MonotonicMicros() + static_cast<int64_t>(o_.seconds * 1e6) : 0;
        int64_t nextText = 0;
        bool outputClosed = false;
        const LinkOutcome r = link_.Run([&] {
            const int64_t now = MonotonicMicros();
            if (o_.json) {
                outputClosed = !PrintWatchJson(link_.Frames(), session_.link.deviceFunction);
            } else if (now >= nextText) {
                outputClosed = !PrintWatchText(link_.Frames(), session_.link.deviceFunction, inPlace);
                // The next redraw comes at least 100 ms after this one.
                nextText = now + WatchRefreshMs * MicrosPerMs;
            }
            // A reader that has gone (`watch | head -1`) ends the watch.
            return outputClosed || (end != 0 && now >= end);
        });
        // Ended by a signal like every command, so that a script can tell.
        return r == LinkOutcome::Interrupted ? InterruptExitStatus() : Outcome(r, "");
    }

    // --- Backup and restore ------------------------------------------------

    // The question before the recalls; ExitDone to go on.
    // Without a terminal to ask and without --yes: before the port is
    // even opened.
    int CanConfirm(const char* what) {
        // Going on needs --yes or a terminal on standard input; otherwise the refusal comes before
        // Connect.
        if (o_.yes || StdinIsTerminal()) return ExitDone;
        return Fail(ExitUsage, std::string(what) + " recalls the unit's memories and the audio follows each "
                                                   "recall: give --yes to go on without a terminal to ask");
    }

    int Confirm(const char* what, int memories) {
        if (o_.yes) return ExitDone;
        std::fprintf(stderr, "%s recalls each of the %d memories in turn; the unit's audio follows every recall.\n"
                             "Go on? [y/N] ", what, memories);
        std::string answer;
        // Only "y", "Y" or "yes"; end of input or anything else stops with nothing changed.
        if (!std::getline(std::cin, answer) || (answer != "y" && answer != "Y" && answer != "yes"))
            return Fail(ExitUsage, "not confirmed");
        return ExitDone;
    }

    // Puts back the memory that was current and the setup that was live,
    // also after a signal (while a second Ctrl+C ends at once).
    int PutBack(int memory, const std::string& live, const std::string& liveFile, int result) {
        // Whether an interrupt came is read before arming; from here a second interrupt ends the
        // process at once.
        const bool interrupted = InterruptCount() > 0;
        ArmSecondInterruptEnds(true);
        if (interrupted) Say("interrupted: putting back the live setup (Ctrl+C again ends at once)");
        // The put back's waits are made not interruptible; only the armed second interrupt ends
        // them.
        link_.SetInterruptible(false);
        int r = RecallMemory(memory);
        // The live text is loaded only after the recall succeeded, since a recall is taken over
        // into the table.
        if (r == ExitDone) r = PutText(live, "putting back the live setup", nullptr);
        if (r != ExitDone)
            Say("the live setup may not be back: " + liveFile + " holds it (qiv72ctl recall " + std::to_string(memory) +
                ", then qiv72ctl put \"" + liveFile + "\")");
        else
            Say("the live setup is back; " + liveFile + " keeps a copy");
        // After an interrupt the signal's status wins; otherwise the command's own failure wins
        // over the put back's.
        if (interrupted) return InterruptExitStatus();
        return result != ExitDone ? result : r;
    }

    std::string MemoryFileName(int memory, const std::string& name) const {
        char number[16];
        // Memory 3 named "VOCAL" gives "03 VOCAL" plus the function's extension, after
        // FileSafeName.
        std::snprintf(number, sizeof number, "%02d ", memory);
        return number + FileSafeName(name) + SetupExtension(session_.link.deviceFunction);
    }

    // Writes the live setup, with the current memory in its comment, into
    // the folder before anything changes, so that neither a killed process
    // nor a power cut loses it. An earlier run's file stays: the new one
    // gets the next free name.
    int KeepLiveSetup(const std::string& folder, int memory, std::string* path) {
        const std::string ext = SetupExtension(session_.link.deviceFunction);
        std::error_code ec;
        // Tries "live", "live 2", "live 3" and so on; an error from exists counts as a free name.
        for (int n = 1;; ++n) {
            *path = (std::filesystem::path(folder) / ("live" + (n > 1 ? " " + std::to_string(n) : "") + ext)).string();
            if (!std::filesystem::exists(*path, ec)) break;
        }
        const std::string text = FormatSetupText(session_.tables, session_.link.deviceFunction,
                                                 "live setup; memory " + std::to_string(memory) + " was current");
        std::string error;
        // Nothing has changed on the unit yet, so a failure here ends before any recall.
        if (!WriteFileReplacing(*path, text, &error)) return Fail(ExitUsage, error + ": nothing changed on the unit");
        return ExitDone;
    }

    int Backup() {
        if (int r = CanConfirm("backup")) return r;
        if (int r = Connect()) return r;
        const int memories = MemoryCountFor(session_.link.deviceFunction);
        if (memories == 0) return Fail(ExitUsage, "the Analyser has no memories to back up");
        if (int r = Confirm("backup", memories)) return r;
        // From here a second interrupt ends the process at once.
        ArmSecondInterruptEnds(true);
        if (int r = WaitForMemoryNames()) return r;
        std::error_code ec;
        // An existing folder is no error.
        std::filesystem::create_directories(o_.args[0], ec);
        if (ec) return Fail(ExitUsage, "cannot make " + o_.args[0] + ": " + ec.message());
        const int current = session_.link.currentMemory;
        // The live setup is formatted before any recall replaces the table's values.
        const std::string live = FormatSetupText(session_.tables, session_.link.deviceFunction, "");
        std::string liveFile;
        if (int r = KeepLiveSetup(o_.args[0], current, &liveFile)) return r;
        std::vector<std::string> names;
        // Names are read once before the recalls and used for both the file name and the file's
        // comment.
        for (int m = 1; m <= memories; ++m) names.push_back(ReportedMemoryName(session_, m));
        int result = ExitDone;
        for (int m = 1; m <= memories && result == ExitDone; ++m) {
            if (StderrIsTerminal()) std::fprintf(stderr, "\rbackup: memory %d of %d ", m, memories);
            result = RecallMemory(m);
            if (result != ExitDone) break;
            const std::string path = (std::filesystem::path(o_.args[0]) / MemoryFileName(m, names[m - 1])).string();
            std::string error;
            // Each file's comment is the memory's name, which restore reads back as the name to
            // store.
            if (!WriteFileReplacing(path, FormatSetupText(session_.tables, session_.link.deviceFunction, names[m - 1]),
                                    &error))
                result = Fail(ExitUsage, error);
        }
        if (StderrIsTerminal()) std::fputs("\n", stderr);
        // PutBack runs after a failure too, with the first failure as result.
        return PutBack(current, live, liveFile, result);
    }

    // The "NN NAME" setup files of the folder by memory number, each
    // checked as put checks it and for a name the unit can take; false
    // after naming every problem.
    bool ReadRestoreFiles(const std::string& folder, std::map<int, std::string>* files, std::map<int, std::string>* texts) {
        const int function = session_.link.deviceFunction;
        const int memories = MemoryCountFor(function);
        const std::string ext = SetupExtension(function);
        bool ok = true;
        std::error_code ec;
        std::vector<std::filesystem::path> entries;
        // Errors of the iteration land in ec; the sort gives a fixed order and stable messages.
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) entries.push_back(entry.path());
        if (ec) {
            Say("cannot read " + folder + ": " + ec.message());
            return false;
        }
        std::sort(entries.begin(), entries.end());
        for (const auto& path : entries) {
            const std::string name = path.filename().string();
            // Only files with the function's extension whose name starts with a digit.
            if (path.extension() != ext || name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
            char* end = nullptr;
            const long m = std::strtol(name.c_str(), &end, 10);
            // The number must be followed by a blank: "03 VOCAL" is read, "03-VOCAL" skipped.
            if (*end != ' ') continue;
            if (m < 1 || m > memories) {
                Say(path.string() + ": the " + std::string(FunctionName(function)) + " function has memories 1 to " +
                    std::to_string(memories));
                ok = false;
                continue;
            }
            const int memory = static_cast<int>(m);
            // The first file in sorted order keeps the memory; the second is refused.
            if (files->count(memory) > 0) {
                Say(path.string() + ": a second file for memory " + std::to_string(memory) + " beside " + (*files)[memory]);
                ok = false;
                continue;
            }
            (*files)[memory] = path.string();
            std::string error;
            // operator[] makes the text entry before reading, so `texts` also holds entries for
            // files that fail later checks.
            if (!ReadWholeFile(path.string(), SetupFileLimit, &(*texts)[memory], &error)) {
                Say(error);
                ok = false;
                continue;
            }
            const std::string& text = (*texts)[memory];
            const std::vector<SetupProblem> problems = CheckSetupText(text, function);
            // Strict reading makes problems refuse the folder; --lenient only names them.
            if (ReportProblems(path.string(), problems, !o_.lenient)) ok = false;
            // The comment becomes the memory's name, so it gets the same checks StoreAs applies.
            const std::string comment = SetupCommentOf(session_, text, function);
            const std::string problem = MemoryNameProblem(comment);
            char storeName[StoreNameSize];
            if (!problem.empty() || BuildStoreName(comment.c_str(), storeName) == StoreNameResult::TooLong) {
                Say(path.string() + ": the comment is no memory name: " + (problem.empty() ? comment : problem));
                ok = false;
            }
        }
        // The empty-folder message comes only when nothing else failed.
        if (ok && files->empty()) {
            Say("no \"NN NAME" + ext + "\" files in " + folder);
            ok = false;
        }
        return ok;
    }

    int Restore() {
        // A dry run sends nothing, so it needs no confirmation.
        if (!o_.dryRun)
            if (int r = CanConfirm("restore")) return r;
        if (int r = Connect()) return r;
        const int memories = MemoryCountFor(session_.link.deviceFunction);
        if (memories == 0) return Fail(ExitUsage, "the Analyser has no memories to restore");
        // Every file is checked before the first memory changes.
        std::map<int, std::string> files, texts;
        if (!ReadRestoreFiles(o_.args[0], &files, &texts)) return Fail(ExitUsage, "restore: nothing sent");
        // The dry run lists memory, name and file; nothing is sent.
        if (o_.dryRun) {
            for (const auto& [m, path] : files)
                std::printf("memory %d \"%s\" <- %s\n", m,
                            SetupCommentOf(session_, texts[m], session_.link.deviceFunction).c_str(), path.c_str());
            return FlushOutput();
        }
        // The confirmation counts the files found, not all memories.
        if (int r = Confirm("restore", static_cast<int>(files.size()))) return r;
        ArmSecondInterruptEnds(true);
        const int current = session_.link.currentMemory;
        const std::string live = FormatSetupText(session_.tables, session_.link.deviceFunction, "");
        std::string liveFile;
        if (int r = KeepLiveSetup(o_.args[0], current, &liveFile)) return r;
        int result = ExitDone;
        // The map runs in memory number order; each text is loaded into the live setup and
        // confirmed, then stored under its comment.
        for (const auto& [m, text] : texts) {
            if (StderrIsTerminal()) std::fprintf(stderr, "\rrestore: memory %d ", m);
            std::string comment;
            result = PutText(text, "restore", &comment);
            if (result == ExitDone) result = StoreAs(m, comment);
            if (result != ExitDone) break;
        }
        if (StderrIsTerminal()) std::fputs("\n", stderr);
        return PutBack(current, live, liveFile, result);
    }

    // --- Capture ---------------------------------------------------------

    // Records until a signal, --seconds or a silent unit; every record is
    // written out whole or the file is cut back to the one before.
    int Capture() {
        // Records go to the ".part" file, renamed at the end, so the file appears whole or not at
        // all.
        const std::string path = o_.args[0], part = path + ".part";
        std::FILE* f = std::fopen(part.c_str(), "wb");
        if (f == nullptr) return Fail(ExitUsage, "cannot write " + part + ": " + std::strerror(errno));
        // The "# port" line is a comment line that ParseCapture skips.
        const std::string header = std::string(CaptureHeader) + "\n# port " + o_.port + "\n";
        uintmax_t kept = 0;
        int writeError = 0;
        // After the first error nothing more is written; kept counts only records that went out
        // whole. errno is cleared so EIO stands in when the write sets none.
        auto writeRecord = [&](const std::string& record) {
            if (writeError != 0) return;
            errno = 0;
            if (std::fwrite(record.data(), 1, record.size(), f) != record.size() || std::fflush(f) != 0) {
                writeError = errno != 0 ? errno : EIO;
                return;
            }
            kept += record.size();
        };
        writeRecord(header);
        // The sink gets each read with its time; it is set before Connect, so the bytes of the
        // first frame are captured too.
        link_.SetByteSink([&](const uint8_t* bytes, size_t count, int64_t micros) {
            writeRecord(FormatCaptureChunk(micros, bytes, count));
        });
        // A failed header write ends with ExitUsage without opening the port.
        int r = writeError != 0 ? ExitUsage : Connect();
        if (r == ExitDone) {
            // --seconds 1.5 gives 1500 ms.
            const int64_t limitMs = static_cast<int64_t>(o_.seconds * MsPerSecond);
            // The predicate ends the run on a write error.
            const LinkOutcome outcome = link_.Run([&] { return writeError != 0; }, 0, limitMs);
            r = outcome == LinkOutcome::Interrupted ? InterruptExitStatus() : Outcome(outcome, "");
        }
        // The sink is removed before the file closes, so no read is written to a closed stream.
        link_.SetByteSink(nullptr);
        std::fclose(f);
        std::error_code ec;
        // A record cut short by a full disk goes; the whole ones stay.
        std::filesystem::resize_file(part, kept, ec);
        // No frames, no write error, a failed connection and no interrupt: the ".part" file goes
        // and no capture is left.
        if (link_.Frames() == 0 && writeError == 0 && r != ExitDone && InterruptCount() == 0) {
            std::filesystem::remove(part, ec);
            return r;
        }
        // Otherwise the file is kept even after a failure, with whatever was captured.
        std::filesystem::rename(part, path, ec);
        if (ec) return Fail(ExitUsage, "cannot write " + path + ": " + ec.message());
        const std::string frames = std::to_string(link_.Frames()) + " frames captured in " + path;
        // A write error gives ExitUsage with the frame count and a note that the file ends at the
        // last whole record.
        if (writeError != 0)
            return Fail(ExitUsage, "cannot write " + path + " (" + std::strerror(writeError) + "): " + frames +
                                       ", up to the last whole record");
        Say(frames);
        return r;
    }

    // The session is shared with link_ and read directly by the wait predicates.
    UnitSession& session_;
    const CtlOptions& o_;
    // Declared after session_, so it is built from an initialised reference.
    UnitLink link_;
};

}  // namespace

// One Ctl per command, dropped when the command returns.
int RunCtlCommand(UnitSession& session, const CtlOptions& options) {
    Ctl ctl(session, options);
    return ctl.Run();
}
