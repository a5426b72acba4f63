// The state file's text.
#include "tools/sim/unit_state_text.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "link/link_state.h"

namespace {

// Collects formatted lines in the caller's fixed buffer. Once overflow is set, every later Line
// call does nothing, so output stops at the first line that does not fit.
struct TextOut {
    char* out;
    size_t capacity;
    size_t length;
    bool overflow;
};

__attribute__((format(printf, 2, 3))) void Line(TextOut* t, const char* format, ...) {
    if (t->overflow) return;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(t->out + t->length, t->capacity - t->length, format, args);
    va_end(args);
    // vsnprintf returns the length it needed. A value equal to the space left means the terminator
    // did not fit: with 10 bytes left, n of 10 counts as overflow.
    if (n < 0 || static_cast<size_t>(n) >= t->capacity - t->length) {
        t->overflow = true;
        return;
    }
    t->length += static_cast<size_t>(n);
}

}  // namespace

const char* UnitFunctionName(int function) {
    switch (function) {
        case FunctionDualMono: return "Dual Mono";
        case FunctionStereo: return "Stereo";
        case FunctionAnalyser: return "Analyser";
        default: return "none";
    }
}

size_t FormatUnitState(const UnitModel& unit, char* out, size_t capacity) {
    // With no room even for the terminator, nothing is written and 0 is returned.
    if (capacity == 0) return 0;
    TextOut t = {out, capacity, 0, false};
    out[0] = '\0';
    const int fn = unit.function;
    const UnitFunctionState& f = CurrentFunctionState(unit);
    Line(&t, "Function=%s\n", UnitFunctionName(fn));
    if (UnitIsBooting(unit)) Line(&t, "Booting=%s\n", UnitFunctionName(unit.bootTarget));
    // A script that pulled the cable by signal waits for this line, not for
    // a guessed time.
    if (unit.unplugHeld) Line(&t, "Cable=out\n");
    // Only the low 24 bits are printed, as six hex digits. For example, 0x1ABCDEF prints as
    // 0xABCDEF.
    Line(&t, "Switch Word=0x%06X\n", static_cast<unsigned>(f.current.switchWord & 0xFFFFFFu));

    // Setting lines follow the record order of the current function's start table.
    const ParamDesc* table = TableByNumber(StartTables(), fn);
    const int count = TableRecordCount(fn);
    for (int i = 0; i < count; ++i) {
        const ParamDesc& r = table[i];
        // This is the same filter SettingNamed uses, so every setting line written here names a
        // record that ApplyUnitSettingsText can find again.
        if (!IsSavedKind(r.kind) || !UnitCarriesSetting(fn, r.id)) continue;
        double v = UnitSettingValue(f.current, fn, r.id);
        if (v == 0.0) v = 0.0;  // no "-0"
        // %.10g keeps up to ten significant digits, so 0.5 prints as 0.5 and 1e-12 as 1e-12.
        Line(&t, "%s=%.10g\n", r.name, v);
    }

    if (fn == FunctionDualMono || fn == FunctionStereo) {
        Line(&t, "Current Memory=%d\n", static_cast<int>(f.currentMemory));
        for (int k = 0; k < UnitMemoryCount; ++k) {
            // A host may store any bytes; control characters would break
            // the line format and show as '?'.
            char name[UnitNameLength + 1];
            int len = 0;
            for (int i = 0; i < UnitNameLength; ++i) {
                const unsigned char c = static_cast<unsigned char>(f.memories[k].name[i]);
                name[i] = (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
                // len marks the last character that is neither a space nor NUL, which trims
                // trailing padding: "Vox  " gives a len of 3. NULs inside the name still show as
                // '?'.
                if (c != ' ' && c != '\0') len = i + 1;
            }
            name[len] = '\0';
            Line(&t, "Memory %d=%s\n", k + 1, name);
        }
    }
    // On overflow the partial text is dropped and 0 is returned, the same as for a zero capacity.
    if (t.overflow) {
        out[0] = '\0';
        return 0;
    }
    return t.length;
}

namespace {

// The record of the current function's table that a state file line names.
const ParamDesc* SettingNamed(int function, const std::string& name) {
    const ParamDesc* table = TableByNumber(StartTables(), function);
    const int count = TableRecordCount(function);
    for (int i = 0; i < count; ++i) {
        const ParamDesc& r = table[i];
        if (IsSavedKind(r.kind) && UnitCarriesSetting(function, r.id) && name == r.name) return &r;
    }
    return nullptr;
}

// A number may have trailing spaces, tabs or CR only. "1.5 " passes, while "1.5x", "inf" and an
// empty value fail.
bool ParseSettingValue(const std::string& text, double* value) {
    const char* start = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(start, &end);
    if (end == start || !std::isfinite(v)) return false;
    while (*end == ' ' || *end == '\t' || *end == '\r') ++end;
    if (*end != '\0') return false;
    *value = v;
    return true;
}

}  // namespace

// Each line reads name=value. A line with no '=', an unknown name or a bad value counts as
// rejected, and a blank line counts as neither. Accepted values are clamped to the record's limits
// first, and a false result from UnitSetSetting also counts as rejected.
UnitSettingsApplied ApplyUnitSettingsText(UnitModel* unit, const char* text, size_t size) {
    UnitSettingsApplied result = {0, 0};
    size_t pos = 0;
    while (pos < size) {
        size_t end = pos;
        while (end < size && text[end] != '\n') ++end;
        std::string line(text + pos, end - pos);
        // For a last line with no newline, pos passes size and the loop ends.
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const size_t eq = line.find('=');
        const ParamDesc* r = eq == std::string::npos ? nullptr : SettingNamed(unit->function, line.substr(0, eq));
        double v = 0.0;
        if (r == nullptr || !ParseSettingValue(line.substr(eq + 1), &v)) {
            ++result.rejected;
            continue;
        }
        if (UnitSetSetting(unit, r->id, ClampToLimits(*r, v)))
            ++result.applied;
        else
            ++result.rejected;
    }
    return result;
}
