// Id index, value text, labels and the value limits of the parameter
// tables.
#include "model/param_tables.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/param_data.h"
#include "model/param_ids.h"

namespace {

constexpr int TableCount = 4;
constexpr int8_t NoRecord = -1;

// Position of the record with each id in each table; the same for every
// copy of the tables.
struct IdIndex {
    int8_t position[TableCount][IdSlots];
};

ParamTables MakeStartTables() {
    ParamTables t = {};
    std::memcpy(t.dualMono, DualMonoData, sizeof t.dualMono);
    std::memcpy(t.stereo, StereoData, sizeof t.stereo);
    std::memcpy(t.analyser, AnalyserData, sizeof t.analyser);
    std::memcpy(t.display, AnalyserDisplayData, sizeof AnalyserDisplayData);
    // Records 7 + 2b and 8 + 2b are band b's bar and peak (ids 2b, 2b + 1);
    // records 67 to 72 are the level meter bars beside the bands (ids 64 to
    // 69). The bars and peaks start at -130 dB; the layout does the rest.
    constexpr int firstMeterRecord = AnalyserDisplayStaticCount + LastPeakHoldId + 1;
    for (int r = AnalyserDisplayStaticCount; r < AnalyserDisplayCount; ++r) {
        ParamDesc& rec = t.display[r];
        rec.id = r < firstMeterRecord ? FirstBandBarId + (r - AnalyserDisplayStaticCount)
                                      : MeterRmsLeftId + (r - firstMeterRecord);
        if (r % 2 == 1) rec.value = -130.0;
    }
    return t;
}

IdIndex MakeIdIndex() {
    IdIndex index;
    const ParamTables& tables = StartTables();
    for (int t = TableDualMono; t <= TableAnalyserDisplay; ++t) {
        int8_t* positions = index.position[t - 1];
        for (int i = 0; i < IdSlots; ++i) positions[i] = NoRecord;
        const ParamDesc* table = TableByNumber(tables, t);
        for (int i = 0; i < TableRecordCount(t); ++i) {
            const int id = table[i].id;
            if (id >= 0 && id < IdSlots) positions[id] = static_cast<int8_t>(i);  // a later record wins
        }
    }
    return index;
}

const IdIndex& Index() {
    static const IdIndex index = MakeIdIndex();
    return index;
}

int PositionOf(int table, int id) {
    if (table < TableDualMono || table > TableAnalyserDisplay) return NoRecord;
    if (id < 0 || id >= IdSlots) return NoRecord;
    return Index().position[table - 1][id];
}

}  // namespace

const ParamTables& StartTables() {
    static const ParamTables tables = MakeStartTables();
    return tables;
}

ParamDesc* TableByNumber(ParamTables& tables, int table) {
    return const_cast<ParamDesc*>(TableByNumber(static_cast<const ParamTables&>(tables), table));
}

const ParamDesc* TableByNumber(const ParamTables& tables, int table) {
    switch (table) {
        case TableDualMono: return tables.dualMono;
        case TableStereo: return tables.stereo;
        case TableAnalyser: return tables.analyser;
        case TableAnalyserDisplay: return tables.display;
        default: return nullptr;
    }
}

ParamState* StatesByNumber(ParamStates& states, int table) {
    return const_cast<ParamState*>(StatesByNumber(static_cast<const ParamStates&>(states), table));
}

const ParamState* StatesByNumber(const ParamStates& states, int table) {
    switch (table) {
        case TableDualMono: return states.dualMono;
        case TableStereo: return states.stereo;
        case TableAnalyser: return states.analyser;
        case TableAnalyserDisplay: return states.display;
        default: return nullptr;
    }
}

RecordPosition PositionOfRecord(const ParamTables& tables, const ParamDesc& record) {
    // Compared as addresses: the four tables are arrays of one object.
    const auto at = reinterpret_cast<uintptr_t>(&record);
    for (int t = TableDualMono; t <= TableAnalyserDisplay; ++t) {
        const auto first = reinterpret_cast<uintptr_t>(TableByNumber(tables, t));
        if (at >= first && at < first + sizeof(ParamDesc) * static_cast<size_t>(TableRecordCount(t)))
            return {t, static_cast<int>((at - first) / sizeof(ParamDesc))};
    }
    return {0, -1};
}

ParamState& StateOf(ParamStates& states, const ParamTables& tables, const ParamDesc& record) {
    return const_cast<ParamState&>(StateOf(static_cast<const ParamStates&>(states), tables, record));
}

const ParamState& StateOf(const ParamStates& states, const ParamTables& tables, const ParamDesc& record) {
    const RecordPosition p = PositionOfRecord(tables, record);
    return StatesByNumber(states, p.table)[p.index];
}

int TableRecordCount(int table) {
    switch (table) {
        case TableDualMono: return DualMonoCount;
        case TableStereo: return StereoCount;
        case TableAnalyser: return AnalyserCount;
        case TableAnalyserDisplay: return AnalyserDisplayCount;
        default: return 0;
    }
}

ParamDesc* FindParam(ParamTables& tables, int table, int id) {
    const int position = PositionOf(table, id);
    return position == NoRecord ? nullptr : &TableByNumber(tables, table)[position];
}

const ParamDesc* FindParam(const ParamTables& tables, int table, int id) {
    const int position = PositionOf(table, id);
    return position == NoRecord ? nullptr : &TableByNumber(tables, table)[position];
}

int FormatParamValue(const ParamDesc& record, char* text, size_t size) {
    if (size == 0) return 0;
    // Ten decimals first, so the only rounding is at the tenth digit; then
    // the digits are cut, never rounded. Values too large to print in the
    // buffer are cut at its end; infinities and NaN print as the C library
    // spells them.
    // A value that is exactly zero is printed without a sign: readouts at
    // rest and peaks at full scale come out of -20 log10(1) as -0.0.
    const double value = record.value == 0.0 ? 0.0 : record.value;
    char full[400];
    std::snprintf(full, sizeof full, "%.10f", value);
    size_t keep = std::strlen(full);
    if (const char* point = std::strchr(full, '.')) {
        const size_t pointAt = static_cast<size_t>(point - full);
        if (record.decimals > 0) {
            const size_t want = pointAt + 1 + static_cast<size_t>(record.decimals);
            if (want < keep) keep = want;
        } else {
            keep = pointAt;
        }
    }
    if (keep > size - 1) keep = size - 1;
    std::memcpy(text, full, keep);
    text[keep] = '\0';
    return static_cast<int>(keep);
}

const char* LabelOf(const ParamDesc& record, double index) { return LabelOf(record.labels, record.max, index); }

const char* LabelOf(const SelectionList* labels, double max, double index) {
    if (labels == nullptr) return nullptr;
    if (!(index >= 0.0)) return nullptr;  // negative or NaN
    const double slot = std::trunc(index);
    if (slot > max || slot >= labels->count) return nullptr;
    return labels->label[static_cast<int>(slot)];
}

double ClampToLimits(const ParamDesc& record, double v) {
    if (v > record.max) v = record.max;
    if (!(v > record.min)) v = record.min;  // NaN takes min too
    return v;
}

bool IsSavedKind(ControlKind kind) {
    return kind == ControlKind::Numeric || kind == ControlKind::Toggle ||
           kind == ControlKind::Choice || kind == ControlKind::CyclicChoice;
}
