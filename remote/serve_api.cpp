/*
 * Turns the web API's text into the program's own requests and its state back into JSON:
 * command-line unit and listen arguments, /api/units paths and query flags, and bodies for
 * settings, store, recall, boot and live messages, each refused with a readable reason. Setting
 * values go through the same lookup, parsing and wire conversion as typed values, so a change is
 * sent whole or not at all. For a live connection, SnapshotJson sends everything and fills a
 * LiveShadow with what it sent. LiveChangesJson then sends only what differs from that shadow and
 * refreshes it, falling back to a snapshot when the function changes.
 */
#include "remote/serve_api.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "setup/settings_list.h"
#include "setup/setup_text.h"
#include "link/edit_history.h"
#include "link/host_encoder.h"
#include "link/unit_memories.h"
#include "link/unit_session.h"

namespace {

using Json = nlohmann::ordered_json;

// How many near names follow an unknown setting name in the error.
constexpr size_t ClosestNameCount = 3;
constexpr char UnitsPath[] = "/api/units";
constexpr int MaxPort = 65535;
constexpr int HexBase = 16;
// Suffix of a ParseSettingValue error that ReadSettings strips off.
constexpr char ClampHint[] = " (--clamp limits it)";

// Goes through unsigned char because tolower is undefined for negative char values.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Empty gives false, so "" is never taken as a unit number.
bool AllDigits(const std::string& s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// %XX sequences of a path segment; false for a broken one.
bool PercentDecoded(const std::string& text, std::string* out) {
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            *out += text[i];
            continue;
        }
        // Needs two characters after the '%': "%4" at the end fails, while "%41" of size 3 passes
        // since 0 + 2 < 3.
        if (i + 2 >= text.size()) return false;
        const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        *out += static_cast<char>(hi * HexBase + lo);
        // Skips the two hex digits; the loop's ++ passes the last one.
        i += 2;
    }
    return true;
}

// Parses a body that must be one JSON object; false with the reason.
bool ReadObject(const std::string& body, Json* out, std::string* error) {
    *out = Json::parse(body, nullptr, false);
    // Parsing with exceptions off returns a discarded value on bad input instead of throwing.
    if (out->is_discarded()) {
        *error = "the body is no JSON";
        return false;
    }
    if (!out->is_object()) {
        *error = "the body must be a JSON object";
        return false;
    }
    return true;
}

// A whole number of a JSON value (3, 3.0); false for anything else.
bool WholeNumber(const Json& j, long long* out) {
    if (j.is_number_integer()) {
        *out = j.get<long long>();
        return true;
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // Refuses NaN, infinities, fractions and magnitudes over 1e9, so the cast cannot overflow:
        // 3.0 gives 3, 3.5 fails.
        if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 1e9) return false;
        *out = static_cast<long long>(d);
        return true;
    }
    return false;
}

// Gives "a, b, c"; an empty list gives "".
std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// The memory number in `body[key]` for the running function; 0 after a
// reason in `error`.
int MemoryOf(const UnitSession& session, const Json& body, std::string* error) {
    // Memory numbers start at 1, so a return of 0 can signal failure.
    const int function = session.link.deviceFunction;
    const int count = MemoryCountFor(function);
    if (count == 0) {
        *error = std::string("the ") + FunctionName(function) + " function has no memories";
        return 0;
    }
    long long n = 0;
    // A missing key, a value that is not whole, and any number outside 1..count all give the same
    // message.
    if (!body.contains("memory") || !WholeNumber(body["memory"], &n) || n < 1 || n > count) {
        *error = "memory numbers of the " + std::string(FunctionName(function)) + " function are 1 to " +
                 std::to_string(count);
        return 0;
    }
    return static_cast<int>(n);
}

// A JSON value as `set` would have it typed.
bool ValueText(const Json& v, std::string* text) {
    // true gives "on" and false "off"; a number gives its JSON text (3.5 gives "3.5"); a string is
    // used as it stands; null, arrays and objects are refused.
    if (v.is_boolean()) *text = v.get<bool>() ? "on" : "off";
    else if (v.is_number()) *text = v.dump();
    else if (v.is_string()) *text = v.get<std::string>();
    else return false;
    return true;
}

// All or nothing: the changes are gathered in a local list and written to *changes only after
// every name and value passed, so on failure *changes is left as it was.
bool ReadSettings(UnitSession& session, const Json& object, std::vector<SettingChange>* changes, std::string* error) {
    const int function = session.link.deviceFunction;
    if (function == FunctionNone) {
        *error = "the unit has not been heard yet: its function is not known";
        return false;
    }
    if (!object.is_object() || object.empty()) {
        *error = "expected a JSON object of setting names and values";
        return false;
    }
    std::vector<SettingChange> out;
    for (const auto& [name, value] : object.items()) {
        ParamDesc* p = FindUnitSetting(session.tables, function, name);
        if (p == nullptr) {
            *error = "the " + std::string(FunctionName(function)) + " function has no setting " + JsonString(name) +
                     "; closest: " + Join(ClosestSettingNames(session.tables, function, name, ClosestNameCount));
            return false;
        }
        // Compares record pointers, so two different keys that FindUnitSetting maps to one record
        // also count as a repeat; the scan is linear for each key.
        for (const SettingChange& c : out) {
            if (c.record == p) {
                *error = std::string(p->name) + " is given twice: nothing sent";
                return false;
            }
        }
        std::string text;
        if (!ValueText(value, &text)) {
            *error = std::string(p->name) + " takes " + AcceptedValues(*p) + ": " +
                     value.dump(-1, ' ', false, Json::error_handler_t::replace);
            return false;
        }
        const ValueReading r = ParseSettingValue(*p, text);
        if (!r.ok) {
            // The command line's way round a range is no part of the API.
            *error = r.error;
            // Strips the hint only when it ends the message exactly.
            const size_t hint = error->rfind(ClampHint);
            if (hint != std::string::npos && hint + std::strlen(ClampHint) == error->size()) error->erase(hint);
            return false;
        }
        // Stores the parsed value converted by WireValue for the running function, next to its
        // record.
        out.push_back({p, WireValue(function, *p, r.value)});
    }
    *changes = std::move(out);
    return true;
}

std::string Bool(bool b) { return b ? "true" : "false"; }

// A meter's or band's level in dB, appended in place: they go out every
// frame.
void AppendNumber(std::string& out, double v) {
    // JSON has no NaN or Infinity, so non-finite levels go out as null.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%.1f", v);
    // snprintf returns the length it wanted, or a negative number on error; clamping to 0..31
    // keeps the append inside the buffer. For example, -12.34 is appended as "-12.3".
    out.append(text, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof text) - 1)));
}

// 0 when no compare is in use, 1 for side A and 2 for side B, as a plain int the shadow can store
// and compare.
int CompareCode(UnitSession& session, int function) {
    if (function == FunctionNone || !CompareInUse(session, function)) return 0;
    return ShownCompareSide(session, function) == CompareSide::A ? 1 : 2;
}

const char* CompareJson(int code) { return code == 0 ? "null" : code == 1 ? "\"A\"" : "\"B\""; }

// Each unit setting of the function's table: its position and record.
template <typename F>
void ForEachSetting(UnitSession& session, int function, F f) {
    // Only records of a saved kind that also have a parameter command are visited; i is the
    // position in the table, which indexes the shadow's values.
    ParamDesc* table = TableByNumber(session.tables, function);
    if (function == FunctionNone || table == nullptr) return;
    for (int i = 0; i < TableRecordCount(function); ++i)
        if (IsSavedKind(table[i].kind) && FindParamCommand(function, table[i].id) != nullptr) f(i, table[i]);
}

// NaN never equals itself, so without this check a NaN value would count as changed on every
// frame.
bool SameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Records every field that LiveChangesJson compares; a field added there needs its copy here or it
// would be resent on every frame.
void Remember(UnitSession& session, LiveShadow* s) {
    const int function = session.link.deviceFunction;
    s->function = function;
    s->online = session.link.online != 0;
    s->currentMemory = session.link.currentMemory;
    s->unsaved = session.link.unsavedChanges != 0;
    s->canUndo = function != FunctionNone && CanUndo(session, function);
    s->canRedo = function != FunctionNone && CanRedo(session, function);
    s->compare = CompareCode(session, function);
    // The whole array is copied so that LiveChangesJson can compare it with one memcmp.
    std::memcpy(s->memoryNames, session.link.memoryNames, sizeof s->memoryNames);
    ForEachSetting(session, function, [s](int i, const ParamDesc& p) { s->values[i] = p.value; });
}

// Numbers run from 1 to the function's memory count; a function without memories gives "[]".
std::string MemoriesJson(const UnitSession& session) {
    std::string out = "[";
    const int count = MemoryCountFor(session.link.deviceFunction);
    for (int m = 1; m <= count; ++m)
        out += (m > 1 ? "," : "") + std::string("{\"number\":") + std::to_string(m) +
               ",\"name\":" + JsonString(ReportedMemoryName(session, m)) + "}";
    return out + "]";
}

}  // namespace

// Splits at the first '=', so "a=b=c" gives the name "a" and the port "b=c"; the port text is not
// checked here.
bool ParseUnitArgument(const std::string& text, ServedUnit* unit, std::string* error) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == text.size()) {
        *error = "--unit takes NAME=PORT: \"" + text + "\"";
        return false;
    }
    const std::string name = text.substr(0, eq);
    // Digit-only names are refused because FindServedUnit reads digits as a unit number.
    if (AllDigits(name)) {
        *error = "a unit's name must not be a number (numbers name the units in their order): \"" + name + "\"";
        return false;
    }
    for (const char c : name) {
        // A '/' would break the split of an API path into unit and resource.
        if (static_cast<unsigned char>(c) < 0x20 || c == '/') {
            *error = "a unit's name holds no '/' and no control characters: \"" + name + "\"";
            return false;
        }
    }
    unit->name = name;
    unit->port = text.substr(eq + 1);
    return true;
}

bool ParseListenArgument(const std::string& text, std::string* address, uint16_t* port, std::string* error) {
    // The last colon separates the port: "[::]:8072" gives the host "[::]", stripped below to
    // "::", and the number "8072".
    const size_t colon = text.rfind(':');
    std::string host = colon == std::string::npos ? "" : text.substr(0, colon);
    const std::string number = colon == std::string::npos ? "" : text.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        // Brackets must hold a colon, so "[a]:80" is refused.
        if (host.find(':') == std::string::npos) host.clear();
    } else if (host.find(':') != std::string::npos || host.find('[') != std::string::npos) {
        // An unbracketed host with a colon, such as "::1:80", is refused.
        host.clear();  // an IPv6 address needs its brackets
    }
    // The length check runs before stoi so that a long string of digits cannot make it throw; a
    // missing colon or ":80" leaves the host empty and fails.
    if (host.empty() || !AllDigits(number) || number.size() > 5 || std::stoi(number) > MaxPort) {
        *error = "--listen takes ADDRESS:PORT (an IPv6 address in brackets: [::]:8072): \"" + text + "\"";
        return false;
    }
    *address = host;
    *port = static_cast<uint16_t>(std::stoi(number));
    return true;
}

// "/api/units" or "/api/units/" asks for the list; otherwise exactly
// "/api/units/{unit}/{resource}": "/api/units/a%20b/panel" gives the unit "a b", while
// "/api/units/x" and "/api/units/x/" fail.
bool ParseApiPath(const std::string& path, ApiPath* out) {
    *out = ApiPath();
    if (path == UnitsPath || path == std::string(UnitsPath) + "/") {
        out->list = true;
        return true;
    }
    const std::string prefix = std::string(UnitsPath) + "/";
    if (path.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string rest = path.substr(prefix.size());
    const size_t slash = rest.find('/');
    if (slash == std::string::npos || slash == 0) return false;
    out->resource = rest.substr(slash + 1);
    if (out->resource.empty() || out->resource.find('/') != std::string::npos) return false;
    // Only the unit segment is percent-decoded; the resource is compared as it arrived.
    return PercentDecoded(rest.substr(0, slash), &out->unit) && !out->unit.empty();
}

int FindServedUnit(const std::vector<ServedUnit>& units, const std::string& unit) {
    // At most nine digits keeps stoi within int range; a number matches the unit's number field,
    // not its position in the list.
    if (AllDigits(unit)) {
        for (size_t i = 0; i < units.size(); ++i)
            if (unit.size() < 10 && units[i].number == std::stoi(unit)) return static_cast<int>(i);
        return -1;
    }
    // Names match without regard to ASCII case, and the first match wins.
    const std::string wanted = Lower(unit);
    for (size_t i = 0; i < units.size(); ++i)
        if (Lower(units[i].name) == wanted) return static_cast<int>(i);
    return -1;
}

// Splits on '&': "name", "name=1" and "name=true" count, but "name=0" and "name=yes" do not, and
// nothing is percent-decoded. The <= lets a trailing empty part be examined before start passes
// the end.
bool QueryFlag(const std::string& query, const std::string& name) {
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string part = query.substr(start, end - start);
        if (part == name || part == name + "=1" || part == name + "=true") return true;
        start = end + 1;
    }
    return false;
}

bool ReadSettingsBody(UnitSession& session, const std::string& body, std::vector<SettingChange>* changes,
                      std::string* error) {
    Json object;
    return ReadObject(body, &object, error) && ReadSettings(session, object, changes, error);
}

// The memory number is checked before the name, so a body with both wrong reports the memory.
bool ReadStoreBody(const UnitSession& session, const std::string& body, StoreRequest* request, std::string* error) {
    Json object;
    if (!ReadObject(body, &object, error)) return false;
    const int memory = MemoryOf(session, object, error);
    if (memory == 0) return false;
    if (!object.contains("name") || !object["name"].is_string()) {
        *error = "a store needs the memory's \"name\" as text";
        return false;
    }
    const std::string typed = object["name"].get<std::string>();
    if (const std::string problem = MemoryNameProblem(typed); !problem.empty()) {
        *error = problem;
        return false;
    }
    request->memory = memory;
    request->name = StoreDialogName(typed);
    // StoreDialogName's form is what BuildStoreName turns into the stored text; that text keeps
    // its form while request->name is rewritten below.
    if (BuildStoreName(request->name.c_str(), request->storeName) == StoreNameResult::TooLong) {
        *error = "Only 10 chars allowed.";
        return false;
    }
    // The unit shows '@' as its blank, and reports no blanks at the end.
    std::string reported = request->name;
    for (char& c : reported)
        if (c == StoreFill) c = ' ';
    while (!reported.empty() && reported.back() == ' ') reported.pop_back();
    request->name = reported;
    return true;
}

bool ReadRecallBody(const UnitSession& session, const std::string& body, int* memory, std::string* error) {
    Json object;
    if (!ReadObject(body, &object, error)) return false;
    *memory = MemoryOf(session, object, error);
    // Relies on MemoryOf's 0 meaning failure.
    return *memory != 0;
}

bool ReadBootBody(const std::string& body, int* function, std::string* error) {
    Json object;
    if (!ReadObject(body, &object, error)) return false;
    // A missing key gives a null value, which is not a string and ends in the same error as an
    // unknown name.
    const Json f = object.contains("function") ? object["function"] : Json();
    *function = f.is_string() ? FunctionFromArgument(f.get<std::string>()) : FunctionNone;
    if (*function == FunctionNone) {
        *error = "boot takes {\"function\": \"Dual Mono\", \"Stereo\" or \"Analyser\"}";
        return false;
    }
    return true;
}

// An empty result means the text is accepted for the running function. The file is first checked
// against the function it names itself; only when that check passes is it compared with the unit's
// function.
std::string SetupRefusalJson(const std::string& text, int function) {
    const int fileFunction = SetupFunctionOfText(text);
    std::vector<SetupProblem> problems = CheckSetupText(text, fileFunction);
    // When the file names no function, only its first problem is kept.
    if (fileFunction == FunctionNone) problems.resize(std::min<size_t>(problems.size(), 1));
    Json body;
    if (!problems.empty()) {
        Json list = Json::array();
        for (const SetupProblem& p : problems) list.push_back({{"line", p.line}, {"problem", p.text}});
        body["error"] = "the setup file is refused: nothing sent";
        body["problems"] = list;
    } else if (fileFunction != function) {
        body["error"] = std::string("a ") + FunctionName(fileFunction) + " setup; the unit runs " +
                        FunctionName(function) + ": nothing sent";
    } else {
        return "";
    }
    // A file's lines need not be UTF-8.
    return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Any "id" is kept as dumped JSON text, so 7 and "7" stay distinct. Merely having "release" makes
// the message a release, whatever its value and even beside "set". A missing "drag" counts as
// false.
bool ReadLiveMessage(UnitSession& session, const std::string& text, LiveRequest* request, std::string* error) {
    Json object;
    if (!ReadObject(text, &object, error)) return false;
    *request = LiveRequest();
    if (object.contains("id")) request->id = object["id"].dump(-1, ' ', false, Json::error_handler_t::replace);
    if (object.contains("release")) {
        request->kind = LiveRequest::Kind::Release;
        return true;
    }
    if (!object.contains("set")) {
        *error = "a live message is {\"set\": {NAME: VALUE, ...}} (with \"drag\": true during a drag) or "
                 "{\"release\": true}";
        return false;
    }
    const Json& drag = object.contains("drag") ? object["drag"] : Json(false);
    if (!drag.is_boolean()) {
        *error = "\"drag\" is true or false";
        return false;
    }
    request->drag = drag.get<bool>();
    // ReadSettings also refuses an empty or non-object "set".
    return ReadSettings(session, object["set"], &request->changes, error);
}

// Returns fields without braces, for splicing into an enclosing object.
std::string EditStateJson(UnitSession& session) {
    const int function = session.link.deviceFunction;
    return "\"unsaved\":" + Bool(session.link.unsavedChanges != 0) +
           ",\"canUndo\":" + Bool(function != FunctionNone && CanUndo(session, function)) +
           ",\"canRedo\":" + Bool(function != FunctionNone && CanRedo(session, function)) +
           ",\"compare\":" + CompareJson(CompareCode(session, function));
}

namespace {

// The section of the panel a setting sits in, by its help topic, which is
// the section's own: for pages that group the settings as the panel does.
const char* SectionOf(const ParamDesc& p, int function) {
    // A help topic not listed here gives an empty section.
    switch (p.helpContext) {
    case 240: return "Input";
    case 241: return "Low Cut";
    case 242: return "Expander";
    case 243: return "NLC";
    case 244: return "Delay";
    case 245: return "De-esser";
    case 246: return "ALC";
    case 247: return "Output";
    case 248: return function == FunctionAnalyser ? "Meter" : "Metering";
    case 254: return "Analyser";
    default: return "";
    }
}

}  // namespace

// Without describe, each name maps to its value; with describe, to an object holding the value,
// the section and the rest of that setting's list description.
std::string SettingsJson(UnitSession& session, bool describe) {
    const int function = session.link.deviceFunction;
    Json described;
    if (describe && function != FunctionNone) {
        // The descriptions `list --json` gives, by name.
        const Json list = Json::parse(SettingsListJson({function}), nullptr, false);
        if (list.is_array() && !list.empty())
            for (const Json& s : list[0]["settings"]) described[s["name"].get<std::string>()] = s;
    }
    std::string out = "{";
    bool first = true;
    ForEachSetting(session, function, [&](int, const ParamDesc& p) {
        out += (first ? "" : ",") + JsonString(p.name) + ":";
        first = false;
        if (!describe) {
            out += SettingJson(p);
            return;
        }
        Json d = described.contains(p.name) ? described[p.name] : Json::object();
        d.erase("name");
        d.erase("unitTakes");  // every setting here goes to the unit
        const std::string rest = d.dump(-1, ' ', false, Json::error_handler_t::replace);
        // rest longer than "{}" is spliced in by dropping its opening brace, so its closing brace
        // ends the object: {"min":0} gives {"value":...,"section":"Input","min":0}.
        out += "{\"value\":" + SettingJson(p) + ",\"section\":" + JsonString(SectionOf(p, function)) +
               (rest.size() > 2 ? "," + rest.substr(1) : "}");
    });
    return out + "}";
}

std::string UnitJson(const ServedUnit& unit, const UnitSession& session) {
    return "{\"number\":" + std::to_string(unit.number) + ",\"name\":" + JsonString(unit.name) +
           ",\"port\":" + JsonString(unit.port) + ",\"function\":" + JsonString(FunctionName(session.link.deviceFunction)) +
           ",\"online\":" + Bool(session.link.online != 0) +
           ",\"currentMemory\":" + std::to_string(session.link.currentMemory) + ",\"memories\":" + MemoriesJson(session) +
           "}";
}

std::string SnapshotJson(const ServedUnit& unit, UnitSession& session, LiveShadow* shadow, uint64_t frame) {
    // The shadow is filled first, so the next LiveChangesJson compares against exactly what this
    // snapshot sends.
    Remember(session, shadow);
    std::string u = UnitJson(unit, session);
    // Drops the unit object's closing brace here and its opening brace below, so its fields sit
    // inside the snapshot object.
    u.pop_back();
    return "{\"type\":\"snapshot\",\"frame\":" + std::to_string(frame) + "," + u.substr(1) + "," + EditStateJson(session) +
           ",\"settings\":" + SettingsJson(session, false) + "}";
}

std::string LiveChangesJson(const ServedUnit& unit, UnitSession& session, LiveShadow* shadow, uint64_t frame) {
    const int function = session.link.deviceFunction;
    // Value indexes are positions in one function's table, so a change of function gets a full
    // snapshot instead of a delta.
    if (function != shadow->function) return SnapshotJson(unit, session, shadow, frame);
    std::string out;
    auto field = [&out](const char* name, const std::string& value) {
        out += (out.empty() ? "" : ",") + std::string("\"") + name + "\":" + value;
    };
    const bool online = session.link.online != 0;
    if (online != shadow->online) field("online", Bool(online));
    if (session.link.currentMemory != shadow->currentMemory)
        field("currentMemory", std::to_string(session.link.currentMemory));
    if (std::memcmp(session.link.memoryNames, shadow->memoryNames, sizeof shadow->memoryNames) != 0)
        field("memories", MemoriesJson(session));
    const bool unsaved = session.link.unsavedChanges != 0;
    const bool canUndo = function != FunctionNone && CanUndo(session, function);
    const bool canRedo = function != FunctionNone && CanRedo(session, function);
    const int compare = CompareCode(session, function);
    if (unsaved != shadow->unsaved) field("unsaved", Bool(unsaved));
    if (canUndo != shadow->canUndo) field("canUndo", Bool(canUndo));
    if (canRedo != shadow->canRedo) field("canRedo", Bool(canRedo));
    if (compare != shadow->compare) field("compare", CompareJson(compare));
    std::string settings;
    ForEachSetting(session, function, [&](int i, const ParamDesc& p) {
        if (SameValue(p.value, shadow->values[i])) return;
        settings += (settings.empty() ? "" : ",") + JsonString(p.name) + ":" + SettingJson(p);
    });
    if (!settings.empty()) field("settings", "{" + settings + "}");
    // When nothing changed, nothing is sent and the shadow is left untouched.
    if (out.empty()) return "";
    Remember(session, shadow);
    return "{\"type\":\"state\",\"frame\":" + std::to_string(frame) + "," + out + "}";
}

std::string MetersJson(const std::vector<MeterReading>& meters, const UnitSession& session, uint64_t frame) {
    std::string out;
    // The reserve is only a size estimate to avoid regrowth on every frame; a longer output still
    // grows as needed.
    out.reserve(64 + meters.size() * 40 + static_cast<size_t>(AnalyserBandCount(session.tables)) * 8);
    out += "{\"type\":\"meters\",\"frame\":";
    out += std::to_string(frame);
    out += ",\"meters\":{";
    for (size_t i = 0; i < meters.size(); ++i) {
        if (i > 0) out += ',';
        out += JsonString(meters[i].name);
        out += ':';
        AppendNumber(out, meters[i].record->value);
    }
    out += '}';
    // Band levels are added only for the Analyser function.
    if (session.link.deviceFunction == FunctionAnalyser) {
        out += ",\"bands\":[";
        for (int b = 0; b < AnalyserBandCount(session.tables); ++b) {
            if (b > 0) out += ',';
            AppendNumber(out, AnalyserBandLevel(session.tables, b));
        }
        out += ']';
    }
    out += '}';
    return out;
}
