// What a client of qiv72ctl serve sends with its token: any bytes as a
// request path, a PATCH, store, recall or boot body, a setup file for
// PUT, a live WebSocket message, and the serve command's --unit and --listen values. Nothing may
// crash; a refusal always says why and changes nothing; what is taken stays
// within the setting's range (each setting once), the memory numbers of the
// function and the names the unit can show; and the JSON the unit's state
// then goes out as is valid JSON.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "remote/serve_api.h"
#include "fuzz/fuzz_support.h"
#include "link/unit_memories.h"
#include "model/param_tables.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckJson(const std::string& text) { Check(!nlohmann::json::parse(text, nullptr, false).is_discarded()); }

void CheckChanges(int function, const std::vector<SettingChange>& changes) {
    const ParamDesc* table = TableByNumber(Unit.tables, function);
    for (size_t i = 0; i < changes.size(); ++i) {
        const ParamDesc& p = *changes[i].record;
        Check(&p >= table && &p < table + TableRecordCount(function));
        Check(changes[i].value >= p.min && changes[i].value <= p.max);
        for (size_t j = 0; j < i; ++j) Check(changes[j].record != changes[i].record);
    }
}

// The readers look and change nothing; what they take, applied, writes
// valid JSON.
void CheckUnchangedThenApply(const ParamTables& before, int function, const std::vector<SettingChange>& changes) {
    for (int t = TableDualMono; t <= TableAnalyserDisplay; ++t) {
        const ParamDesc* a = TableByNumber(before, t);
        const ParamDesc* b = TableByNumber(Unit.tables, t);
        for (int i = 0; i < TableRecordCount(t); ++i) Check(a[i].value == b[i].value && a[i].flags == b[i].flags);
    }
    CheckChanges(function, changes);
    for (const SettingChange& c : changes) c.record->value = c.value;
    const ServedUnit unit{1, "Rack A", "/dev/ttyUSB0"};
    LiveShadow shadow{};
    CheckJson(SnapshotJson(unit, Unit, &shadow, 1));
    CheckJson(SettingsJson(Unit, true));
    CheckJson(MetersJson(MetersOf(Unit.tables, function), Unit, 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    FuzzResetTables();
    const int function = 1 + data[0] % 3;
    Unit.link.deviceFunction = function;
    Unit.link.online = 1;
    const int reader = data[1] % 8;
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    static ParamTables before;
    before = Unit.tables;
    std::string error;
    switch (reader) {
        case 0: {
            std::vector<SettingChange> changes;
            const bool ok = ReadSettingsBody(Unit, text, &changes, &error);
            Check(ok == error.empty());
            if (ok) CheckUnchangedThenApply(before, function, changes);
            break;
        }
        case 1: {
            LiveRequest request;
            const bool ok = ReadLiveMessage(Unit, text, &request, &error);
            Check(ok == error.empty());
            if (!request.id.empty()) CheckJson(request.id);
            if (ok) CheckUnchangedThenApply(before, function, request.changes);
            break;
        }
        case 2: {
            StoreRequest store;
            const bool ok = ReadStoreBody(Unit, text, &store, &error);
            Check(ok == error.empty());
            if (ok) {
                Check(store.memory >= 1 && store.memory <= MemoryCountFor(function));
                Check(store.name.size() <= StoreNameLetters && MemoryNameProblem(store.name).empty());
            }
            break;
        }
        case 3: {
            int memory = 0;
            const bool ok = ReadRecallBody(Unit, text, &memory, &error);
            Check(ok == error.empty());
            if (ok) Check(memory >= 1 && memory <= MemoryCountFor(function));
            break;
        }
        case 4: {
            int target = 0;
            const bool ok = ReadBootBody(text, &target, &error);
            Check(ok == error.empty());
            if (ok) Check(target >= FunctionDualMono && target <= FunctionAnalyser);
            break;
        }
        case 5: {
            ApiPath path;
            if (ParseApiPath(text, &path) && !path.list) {
                Check(!path.unit.empty() && !path.resource.empty());
                Check(path.resource.find('/') == std::string::npos);
            }
            const std::vector<ServedUnit> units = {{1, "Rack A", "a"}, {2, "Booth", "b"}};
            const int found = FindServedUnit(units, path.unit);
            Check(found >= -1 && found < 2);
            (void)QueryFlag(text, "describe");
            break;
        }
        case 6: {
            const std::string refused = SetupRefusalJson(text, function);
            if (!refused.empty()) CheckJson(refused);
            break;
        }
        default: {
            ServedUnit unit;
            if (ParseUnitArgument(text, &unit, &error)) Check(!unit.name.empty() && !unit.port.empty());
            else Check(!error.empty());
            std::string address;
            uint16_t port = 0;
            error.clear();
            if (ParseListenArgument(text, &address, &port, &error)) Check(!address.empty());
            else Check(!error.empty());
            break;
        }
    }
    return 0;
}
