/*
 * Converts unit settings between typed text and the parameter tables. A typed value is read by the
 * record's kind: on/off words for toggles, a label name or #index for labelled records, otherwise
 * a dialog-form number with an optional unit, clamped or refused when out of range, each refusal
 * quoting AcceptedValues. Setting names match case-blind through a small alias table, with
 * edit-distance suggestions for misses. The rest formats values as text or JSON, checks memory and
 * file names, and lists meters and analyser band levels.
 */
#include "setup/setting_values.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>

#include "link/device_codec.h"
#include "link/host_encoder.h"
#include "link/link_state.h"
#include "link/unit_memories.h"
#include "link/unit_session.h"
#include "model/param_ids.h"
#include "model/param_tables.h"

namespace {

// The level meters beside the analyser's bands, in display id order.
constexpr int AnalyserMeterFirstId = MeterRmsLeftId, AnalyserMeterLastId = MeterOverRightId;
// The entry count of AnalyserBandCounts, the bound that AnalyserBandCount checks a type index
// against.
constexpr int AnalyserBandTypes = static_cast<int>(std::size(AnalyserBandCounts));

// Each byte goes through unsigned char, since tolower on a negative char is undefined.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Levenshtein distance kept in one row: row[j] holds the cost of turning a's first i bytes into
// b's first j. A swap costs two, so "gain" and "gian" are 2 apart.
size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        // diagonal carries the previous row's value at j-1, which row[j-1] no longer holds once it
        // has been overwritten.
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

size_t Digits(const std::string& s, size_t at) {
    size_t n = 0;
    while (at + n < s.size() && std::isdigit(static_cast<unsigned char>(s[at + n]))) ++n;
    return n;
}

// The length of the number in the dialog form at the start of `s`
// ([+-]digits[.digits][e[+-]digits]), 0 when there is none.
size_t DialogNumberLength(const std::string& s) {
    size_t n = 0;
    if (n < s.size() && (s[n] == '+' || s[n] == '-')) ++n;
    const size_t whole = Digits(s, n);
    n += whole;
    size_t fraction = 0;
    if (n < s.size() && s[n] == '.') {
        fraction = Digits(s, n + 1);
        // The dot belongs to the number only beside a digit: "5." and ".5" are both 2 long, while
        // a lone "." gives nothing.
        if (whole > 0 || fraction > 0) n += 1 + fraction;
    }
    // A sign with no digit is no number, so "+" or "-dB" gives 0.
    if (whole == 0 && fraction == 0) return 0;
    if (n < s.size() && (s[n] == 'e' || s[n] == 'E')) {
        size_t e = n + 1;
        if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
        const size_t exponent = Digits(s, e);
        // The exponent is taken only with digits after it: "3e-2" is 4 long, while "3e" stops at 1
        // and leaves "e" to the caller.
        if (exponent > 0) n = e + exponent;
    }
    return n;
}

// A number in the dialog form at the start of `s`, and what follows it.
bool LeadingNumber(const std::string& s, double* value, std::string* rest) {
    const size_t n = DialogNumberLength(s);
    if (n == 0) return false;
    // errno is cleared first because strtod only sets it on failure; a value beyond double's
    // range, such as "1e999", is refused.
    errno = 0;
    // Only the measured prefix reaches strtod, so a form it would read further, such as "0x10",
    // stops at "0" and leaves the rest.
    const double v = std::strtod(s.substr(0, n).c_str(), nullptr);
    if (errno == ERANGE || !std::isfinite(v)) return false;
    *value = v;
    *rest = s.substr(n);
    return true;
}

// Drops every whitespace byte and lowers the rest, so "48.0 kHz" becomes "48.0khz".
std::string Compact(const std::string& s) {
    std::string out;
    for (const char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// True for an empty string too, which lets a label that is only a number match in NamesLabel.
bool Letters(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

// Whether the typed text names the label: the same apart from case and
// blanks, or the same number with the label's unit or none ("48" and
// "48.0kHz" name "48.0 kHz"; "10" names no "10-Band Q=1.4").
bool NamesLabel(const std::string& typed, const std::string& label) {
    const std::string t = Compact(typed), l = Compact(label);
    if (t == l) return true;
    double tv = 0.0, lv = 0.0;
    std::string tu, lu;
    if (!LeadingNumber(t, &tv, &tu) || !LeadingNumber(l, &lv, &lu)) return false;
    // The label's remainder must be letters alone, so a label whose number is followed by other
    // text is never named by that number.
    if (!Letters(lu) || tv != lv) return false;
    return tu.empty() || tu == lu;
}

std::string NumberText(const ParamDesc& record, double v) {
    char text[64];
    // A negative decimals count becomes 0, since a negative precision would give printf's default
    // of six places.
    std::snprintf(text, sizeof text, "%.*f", std::max(0, static_cast<int>(record.decimals)), v);
    return text;
}

// Only labels up to the record's max count, capped by the list's length: max 3 with eight labels
// gives 4; no list gives 0.
int LabelCount(const ParamDesc& record) {
    return record.labels == nullptr ? 0 : std::min(static_cast<int>(record.max) + 1, record.labels->count);
}

// Names the tool takes besides the table's, per function.
struct NameAlias {
    int function;
    const char* typed;
    const char* name;
};
// Stereo's table names the record "Expander Relaese"; typing "Expander Release" finds it too, and
// OtherNameOf gives that typed form back.
constexpr NameAlias NameAliases[] = {{FunctionStereo, "Expander Release", "Expander Relaese"}};

}  // namespace

// The trimmed text must be one number and nothing else: " 1.5 " reads 1.5, "1.5 dB" fails.
bool ParseDialogNumber(const std::string& text, double* value) {
    std::string rest;
    return LeadingNumber(Trim(text), value, &rest) && rest.empty();
}

std::string AcceptedValues(const ParamDesc& record) {
    if (record.kind == ControlKind::Toggle) return "0/1, on/off, true/false or yes/no";
    if (record.labels != nullptr) {
        std::string labels;
        for (int i = 0; i < LabelCount(record); ++i) labels += (i > 0 ? ", " : "") + Trim(record.labels->label[i]);
        // Labels "A", "B" and "C" give "A, B, C (or #0 to #2)".
        return labels + " (or #0 to #" + std::to_string(LabelCount(record) - 1) + ")";
    }
    const std::string unit = Trim(record.unit);
    // Limits printed at the record's decimals with its unit: decimals 1, limits -12 and 12, unit
    // "dB" give "-12.0 to 12.0 dB".
    return NumberText(record, record.min) + " to " + NumberText(record, record.max) + (unit.empty() ? "" : " " + unit);
}

ValueReading ParseSettingValue(const ParamDesc& record, const std::string& text, bool clamp) {
    ValueReading r;
    const std::string t = Lower(Trim(text));
    // Built before any branch from the text as typed, so every refusal quotes the user's own
    // input.
    const std::string takes = std::string(record.name) + " takes " + AcceptedValues(record) + ": \"" + text + "\"";
    if (record.kind == ControlKind::Toggle) {
        static const char* const on[] = {"1", "on", "true", "yes"};
        static const char* const off[] = {"0", "off", "false", "no"};
        // on and off have the same length, so one index checks each pair.
        for (size_t i = 0; i < std::size(on); ++i) {
            if (t == on[i] || t == off[i]) {
                r.ok = true;
                r.value = t == on[i] ? 1.0 : 0.0;
                return r;
            }
        }
        r.error = takes;
        return r;
    }
    if (record.labels != nullptr) {
        const int count = LabelCount(record);
        if (!t.empty() && t[0] == '#') {
            const std::string digits = t.substr(1);
            // One to three digits only, and below the label count: "#2" picks label 2, while
            // "#-1", "#1a" and "#1234" are refused before atoi sees them.
            if (!digits.empty() && digits.size() < 4 && Digits(digits, 0) == digits.size()) {
                const int index = std::atoi(digits.c_str());
                if (index < count) {
                    r.ok = true;
                    r.value = index;
                    return r;
                }
            }
            r.error = takes;
            return r;
        }
        // Every label is tried, so text that names two of them, such as "48" against "48.0 kHz"
        // and "48 Hz", is an error rather than the first hit.
        int found = -1;
        for (int i = 0; i < count; ++i) {
            if (!NamesLabel(t, record.labels->label[i])) continue;
            if (found >= 0) {
                r.error = std::string(record.name) + ": \"" + text + "\" names more than one label; " + AcceptedValues(record);
                return r;
            }
            found = i;
        }
        if (found < 0) {
            r.error = takes;
            return r;
        }
        r.ok = true;
        r.value = found;
        return r;
    }
    double v = 0.0;
    std::string rest;
    // What follows the number may be blank or the record's unit, case-blind: with unit "dB", "3
    // dB" and "3db" pass, "3 d b" does not.
    if (!LeadingNumber(t, &v, &rest) || (Trim(rest) != "" && Trim(rest) != Lower(Trim(record.unit)))) {
        r.error = takes;
        return r;
    }
    // Out of range means ClampToLimits returns another value; clamp then decides between a refusal
    // and the limited value with a note naming both.
    const double limited = ClampToLimits(record, v);
    if (limited != v) {
        if (!clamp) {
            r.error = std::string(record.name) + " is out of range " + AcceptedValues(record) + ": \"" + text +
                      "\" (--clamp limits it)";
            return r;
        }
        r.note = std::string(record.name) + ": " + Trim(text) + " limited to " + NumberText(record, limited);
    }
    r.ok = true;
    r.value = limited;
    return r;
}

// A function outside FunctionDualMono to FunctionAnalyser, or one without a table, gives an empty
// list; otherwise the saved-kind records that have a command to the unit, in table order.
std::vector<ParamDesc*> UnitSettingsOf(ParamTables& tables, int function) {
    std::vector<ParamDesc*> out;
    ParamDesc* table = TableByNumber(tables, function);
    if (function < FunctionDualMono || function > FunctionAnalyser || table == nullptr) return out;
    for (int i = 0; i < TableRecordCount(function); ++i)
        if (IsSavedKind(table[i].kind) && FindParamCommand(function, table[i].id) != nullptr) out.push_back(&table[i]);
    return out;
}

// Trimmed and case-blind; an alias for this function is swapped for its table name first, and the
// first match in table order wins.
ParamDesc* FindUnitSetting(ParamTables& tables, int function, const std::string& name) {
    std::string wanted = Lower(Trim(name));
    for (const NameAlias& a : NameAliases)
        if (a.function == function && wanted == Lower(a.typed)) wanted = Lower(a.name);
    for (ParamDesc* p : UnitSettingsOf(tables, function))
        if (Lower(p->name) == wanted) return p;
    return nullptr;
}

// The reverse of the alias lookup, case-exact: the typed form for a table name, empty when there
// is none.
std::string OtherNameOf(int function, const std::string& name) {
    for (const NameAlias& a : NameAliases)
        if (a.function == function && name == a.name) return a.typed;
    return "";
}

// Each setting's name is ranked by edit distance to the trimmed, lowered name; the stable sort
// keeps table order among ties, and at most `count` names come back.
std::vector<std::string> ClosestSettingNames(ParamTables& tables, int function, const std::string& name, size_t count) {
    std::vector<std::pair<size_t, std::string>> ranked;
    const std::string wanted = Lower(Trim(name));
    for (const ParamDesc* p : UnitSettingsOf(tables, function))
        ranked.emplace_back(EditDistance(wanted, Lower(p->name)), p->name);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (size_t i = 0; i < ranked.size() && i < count; ++i) out.push_back(ranked[i].second);
    return out;
}

// Without a command the value passes through unchanged; a switch goes out as exactly 1 or 0; other
// encodings go through ValueTheUnitReads.
double WireValue(int function, const ParamDesc& record, double value) {
    const ParamCommand* c = FindParamCommand(function, record.id);
    if (c == nullptr) return value;
    if (c->encoding == Encoding::Switch) return IsOn(value) ? 1.0 : 0.0;
    return ValueTheUnitReads(c->encoding, value);
}

// A labelled record whose value LabelOf cannot name falls through to the formatted number.
std::string SettingText(const ParamDesc& record) {
    if (record.kind == ControlKind::Toggle) return IsOn(record.value) ? "on" : "off";
    if (record.labels != nullptr) {
        const char* label = LabelOf(record, record.value);
        if (label != nullptr) return Trim(label);
    }
    char text[64];
    FormatParamValue(record, text, sizeof text);
    return Trim(text);
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u >= 0x7F) {
            // The unit's names are 8-bit bytes; JSON wants valid text.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Toggles become JSON true or false, named labels strings, and a non-finite value null, as JSON
// has no NaN or infinity; anything else is the setting's text unquoted.
std::string SettingJson(const ParamDesc& record) {
    if (record.kind == ControlKind::Toggle) return IsOn(record.value) ? "true" : "false";
    if (record.labels != nullptr && LabelOf(record, record.value) != nullptr) return JsonString(SettingText(record));
    if (!std::isfinite(record.value)) return "null";
    return SettingText(record);
}

const char* FunctionName(int function) {
    switch (function) {
        case FunctionDualMono: return "Dual Mono";
        case FunctionStereo: return "Stereo";
        case FunctionAnalyser: return "Analyser";
        default: return "none";
    }
}

// Case, blanks, hyphens and underscores are ignored, so "Dual-Mono", "dual_mono" and "DUAL MONO"
// all give FunctionDualMono; anything unknown gives FunctionNone.
int FunctionFromArgument(const std::string& text) {
    std::string word;
    for (const char c : Lower(text))
        if (!std::isspace(static_cast<unsigned char>(c)) && c != '-' && c != '_') word += c;
    if (word == "dualmono") return FunctionDualMono;
    if (word == "stereo") return FunctionStereo;
    if (word == "analyser" || word == "analyzer") return FunctionAnalyser;
    return FunctionNone;
}

// Memories count from 1 to MemoryCount; a name counts as reported once its first byte is not NUL.
bool MemoryNameReported(const UnitSession& session, int memory) {
    return memory >= 1 && memory <= MemoryCount && session.link.memoryNames[memory][0] != '\0';
}

std::string ReportedMemoryName(const UnitSession& session, int memory) {
    if (!MemoryNameReported(session, memory)) return "";
    // strnlen reads at most StoreNameLetters bytes even when no NUL ends the name; trailing blanks
    // are dropped after.
    std::string name(session.link.memoryNames[memory], strnlen(session.link.memoryNames[memory], StoreNameLetters));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

std::string FileSafeName(const std::string& name) {
    std::string out;
    for (const char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Control bytes, DEL and the characters Windows forbids in file names each become '_'.
        const bool bad = u < 0x20 || u == 0x7F || std::strchr("<>:\"/\\|?*", c) != nullptr;
        out += bad ? '_' : c;
    }
    // Windows refuses names that end in a blank or a dot.
    while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.back() = '_';
    // Trailing blanks and dots are replaced, not removed, so "MIX: A." gives "MIX_ A_"; only empty
    // input gives "unnamed".
    return out.empty() ? "unnamed" : out;
}

namespace {

// The printable ASCII range the unit can show in a memory name.
constexpr unsigned char FirstShown = 0x20, LastShown = 0x7E;

std::string WithoutTrailingBlanks(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

// Trailing blanks are ignored; length is checked before letters, only the first unshown character
// is reported, and an empty result means the name is usable.
std::string MemoryNameProblem(const std::string& typed) {
    const std::string name = WithoutTrailingBlanks(typed);
    size_t characters = 0;
    std::string unshown;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char u = static_cast<unsigned char>(name[i]);
        // A UTF-8 continuation byte is part of the character before it.
        if ((u & 0xC0) != 0x80) ++characters;
        // StoreFill counts as unshown too, besides every byte outside printable ASCII.
        const bool shown = u >= FirstShown && u <= LastShown && u != static_cast<unsigned char>(StoreFill);
        if (!shown && unshown.empty()) {
            size_t end = i + 1;
            while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) ++end;
            // Control bytes and DEL are named in words; any other byte is quoted with its
            // continuation bytes, so "CAFÉ" reports "É".
            unshown = u < FirstShown || u == 0x7F ? "a control character" : "\"" + name.substr(i, end - i) + "\"";
        }
    }
    if (characters > StoreNameLetters)
        return "\"" + name + "\" has " + std::to_string(characters) + " characters; a memory name has at most " +
               std::to_string(StoreNameLetters);
    if (!unshown.empty()) return "the unit cannot show " + unshown + " in a memory name: \"" + name + "\"";
    return "";
}

std::string StoreDialogName(const std::string& name) {
    std::string out = WithoutTrailingBlanks(name);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::vector<MeterReading> MetersOf(const ParamTables& tables, int function) {
    std::vector<MeterReading> out;
    std::map<std::string, int> used;
    auto add = [&](std::string name, const ParamDesc* p) {
        // A name already used gets " Peak" when the repeating record is a peak marker and " Right"
        // otherwise: two records named "Level" give "Level" and "Level Right".
        if (used[name]++ > 0) name += p->kind == ControlKind::PeakMarker ? " Peak" : " Right";
        out.push_back({name, p});
    };
    // The analyser's meters take fixed names, one per display id from AnalyserMeterFirstId to
    // AnalyserMeterLastId, so names needs an entry for each id in that range.
    if (function == FunctionAnalyser) {
        static const char* const names[] = {"Quarter Left", "Level Left",   "Level Right",
                                            "Quarter Right", "Level Left 2", "Level Right 2"};
        for (int id = AnalyserMeterFirstId; id <= AnalyserMeterLastId; ++id)
            add(names[id - AnalyserMeterFirstId], FindParam(tables, TableAnalyserDisplay, id));
        return out;
    }
    const ParamDesc* table = TableByNumber(tables, function);
    for (int i = 0; table != nullptr && i < TableRecordCount(function); ++i) {
        const ControlKind k = table[i].kind;
        // Saved kinds and the None, Indicator, Scale and Legend kinds are skipped; each remaining
        // record becomes a meter under its table name.
        if (IsSavedKind(k) || k == ControlKind::None || k == ControlKind::Indicator || k == ControlKind::Scale ||
            k == ControlKind::Legend)
            continue;
        add(table[i].name, &table[i]);
    }
    return out;
}

int AnalyserBandCount(const ParamTables& tables) {
    // The analyser type's value indexes AnalyserBandCounts; a missing record reads as type 0, and
    // a type out of range gives 0 bands.
    const ParamDesc* type = FindParam(tables, TableAnalyser, AnalyserTypeId);
    const int t = type != nullptr ? static_cast<int>(type->value) : 0;
    return t >= 0 && t < AnalyserBandTypes ? AnalyserBandCounts[t] : 0;
}

double AnalyserBandLevel(const ParamTables& tables, int band) {
    // Band bars sit on every second id from FirstBandBarId, so band 3 reads FirstBandBarId + 6; a
    // missing record reads as AnalyserBandFloorDb.
    const ParamDesc* p = FindParam(tables, TableAnalyserDisplay, FirstBandBarId + 2 * band);
    return p != nullptr ? p->value : AnalyserBandFloorDb;
}
