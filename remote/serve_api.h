// The web remote's API without the network: what a request's
// path names, the JSON bodies and live messages a client sends (read as
// `set`, `store`, `recall` and `boot` read their arguments: everything
// checked before anything changes), and the JSON that the unit's state and
// meters go out as. The readers and writers that take a session run on the
// unit's thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "setup/setting_values.h"
#include "link/link_state.h"
#include "model/param_tables.h"

struct UnitSession;

// A unit as the server was told of it.
struct ServedUnit {
    int number = 0;  // 1, 2, ... in the order given
    std::string name;
    std::string port;
};

// "NAME=PORT" of --unit; false with the reason. A name must not be a
// number, which would stand for another unit's number.
bool ParseUnitArgument(const std::string& text, ServedUnit* unit, std::string* error);
// "ADDR:PORT" of --listen: an IPv4 address, or an IPv6 address in
// brackets ("[::]:8072"); port 0 takes any free one.
bool ParseListenArgument(const std::string& text, std::string* address, uint16_t* port, std::string* error);

// "/api/units" (list) or "/api/units/{unit}/{resource}" with the unit
// percent-decoded; false for any other path.
struct ApiPath {
    bool list = false;
    std::string unit;
    std::string resource;  // "settings", "store", ..., "live"
};
bool ParseApiPath(const std::string& path, ApiPath* out);
// The unit a path names by number or by name (case ignored); -1 for none.
int FindServedUnit(const std::vector<ServedUnit>& units, const std::string& unit);
// Whether the query ("a=1&describe=1") sets `name` ("describe", "describe=1",
// "describe=true").
bool QueryFlag(const std::string& query, const std::string& name);

// A setting and the value the unit holds once it has taken it (the wire's
// rounding done).
struct SettingChange {
    ParamDesc* record;
    double value;
};

// {"NAME": VALUE, ...} of the running function: numbers, labels (or text
// `set` takes), true/false for switches. False with the reason, nothing
// changed, for anything `set` refuses.
bool ReadSettingsBody(UnitSession& session, const std::string& body, std::vector<SettingChange>* changes,
                      std::string* error);

struct StoreRequest {
    int memory = 0;
    std::string name;  // as the unit will report it
    char storeName[StoreNameSize] = {};
};
// {"memory": N, "name": "TEXT"}
bool ReadStoreBody(const UnitSession& session, const std::string& body, StoreRequest* request, std::string* error);
// {"memory": N}
bool ReadRecallBody(const UnitSession& session, const std::string& body, int* memory, std::string* error);
// {"function": "Stereo"}
bool ReadBootBody(const std::string& body, int* function, std::string* error);

// Setup file text for PUT, read as `put` reads it into the running
// `function`: empty when it loads, else {"error": ..., "problems":
// [{"line": N, "problem": ...}]}.
std::string SetupRefusalJson(const std::string& text, int function);

// What a live client may send: {"set": {...}} as a PATCH's body, with
// "drag": true while a drag on the client's panel goes on, and
// {"release": true} at the drag's end; "id" (any JSON) comes back in the
// answer.
struct LiveRequest {
    enum class Kind { Set, Release } kind = Kind::Set;
    bool drag = false;
    std::vector<SettingChange> changes;
    std::string id;  // JSON text, empty when none was given
};
bool ReadLiveMessage(UnitSession& session, const std::string& text, LiveRequest* request, std::string* error);

// {"NAME": VALUE, ...} of the running function as `status --json` gives
// them; with `describe` each value is an object with the value and the
// setting's description as `list --json` has it.
std::string SettingsJson(UnitSession& session, bool describe);
// "unsaved", "canUndo", "canRedo" and "compare" (null, "A" or "B") as
// members of an object, without its braces.
std::string EditStateJson(UnitSession& session);
// The unit as GET /api/units lists it: number, name, port, function,
// online, current memory, memory names.
std::string UnitJson(const ServedUnit& unit, const UnitSession& session);

// What live clients were last told, to tell them only what changed. Fixed
// size: looked at after every frame, it allocates nothing.
struct LiveShadow {
    int function;
    bool online;
    int currentMemory;
    bool unsaved, canUndo, canRedo;
    int compare;  // 0: not in use, 1: A shown, 2: B shown
    char memoryNames[MemoryCount + 1][MemoryNameSize];
    double values[DualMonoCount];  // by table position; Dual Mono's is the largest table
};
// A live client's first message: the unit as UnitJson has it, its edit
// state (unsaved, undo, redo, compare) and its settings, with the number of
// the unit's last frame; remembered in `shadow`.
std::string SnapshotJson(const ServedUnit& unit, UnitSession& session, LiveShadow* shadow, uint64_t frame);
// What changed since `shadow` ({"type":"state","frame":N, ...} with the
// changed fields and settings), a new snapshot when the function changed,
// or empty; `shadow` follows.
std::string LiveChangesJson(const ServedUnit& unit, UnitSession& session, LiveShadow* shadow, uint64_t frame);
// {"type":"meters","frame":N,"meters":{NAME: dB, ...},"bands":[...]}, the
// bands in the Analyser only.
std::string MetersJson(const std::vector<MeterReading>& meters, const UnitSession& session, uint64_t frame);
