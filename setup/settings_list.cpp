/*
 * Builds the listing of every saved setting of the given functions, once as text lines and once as
 * JSON. Both walk the same records from SavedSettingsOf in table order. Both take the accepted
 * values and the other name from the setting_values functions. Both mark the records
 * FindParamCommand has no command for as the window program's own. The text form adds a step only
 * for plain numbers, while the JSON form spells out the kind together with its labels, or with its
 * range, step, decimals and unit.
 */
#include "setup/settings_list.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "setup/setting_values.h"
#include "link/host_encoder.h"
#include "model/param_tables.h"

namespace {

constexpr int JsonIndent = 2;

// Saved settings of a function in table order, the window program's own
// among them.
std::vector<const ParamDesc*> SavedSettingsOf(int function) {
    std::vector<const ParamDesc*> out;
    // When no table comes back the loop condition stops at once, so a function without a table
    // lists no settings.
    const ParamDesc* table = TableByNumber(StartTables(), function);
    for (int i = 0; table != nullptr && i < TableRecordCount(function); ++i)
        if (IsSavedKind(table[i].kind)) out.push_back(&table[i]);
    return out;
}

// A setting counts as the unit's only when the encoder has a command for its id; the others are
// still listed, but marked.
bool UnitTakes(int function, const ParamDesc& p) { return FindParamCommand(function, p.id) != nullptr; }

// Only ' ' is cut, at both ends; tabs stay. Labels and units are listed without their padding.
std::string Trimmed(const char* text) {
    std::string s = text;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    return s.substr(b);
}

std::string StepText(const ParamDesc& p) {
    char text[32];
    // The step is printed with the record's decimals, and with none when that count is zero or
    // below: step 0.5 with 1 decimal gives "0.5", and step 1 with 0 gives "1".
    std::snprintf(text, sizeof text, "%.*f", p.decimals > 0 ? static_cast<int>(p.decimals) : 0, p.step);
    return text;
}

}  // namespace

std::string SettingsListText(const std::vector<int>& functions) {
    std::string out;
    for (const int f : functions) {
        out += std::string("[") + FunctionName(f) + "]\n";
        for (const ParamDesc* p : SavedSettingsOf(f)) {
            out += std::string(p->name) + ": " + AcceptedValues(*p);
            // Switches and selections already show every value they take in AcceptedValues, so
            // only plain numbers get a step.
            if (p->kind != ControlKind::Toggle && p->labels == nullptr) out += ", step " + StepText(*p);
            if (!UnitTakes(f, *p)) out += " (the window program's own: not sent to the unit)";
            const std::string also = OtherNameOf(f, p->name);
            if (!also.empty()) out += " (also \"" + also + "\")";
            out += "\n";
        }
    }
    return out;
}

std::string SettingsListJson(const std::vector<int>& functions) {
    nlohmann::ordered_json all = nlohmann::ordered_json::array();
    for (const int f : functions) {
        nlohmann::ordered_json settings = nlohmann::ordered_json::array();
        for (const ParamDesc* p : SavedSettingsOf(f)) {
            nlohmann::ordered_json s;
            s["name"] = p->name;
            if (p->kind == ControlKind::Toggle) {
                s["kind"] = "switch";
            } else if (p->labels != nullptr) {
                s["kind"] = "selection";
                nlohmann::ordered_json labels = nlohmann::ordered_json::array();
                // Labels stop at whichever ends first, the record's max or the label list's count:
                // max 3 with 5 labels lists four, and max 7 with 5 labels lists five.
                for (int i = 0; i <= static_cast<int>(p->max) && i < p->labels->count; ++i)
                    labels.push_back(Trimmed(p->labels->label[i]));
                s["labels"] = labels;
            } else {
                s["kind"] = "number";
                s["min"] = p->min;
                s["max"] = p->max;
                s["step"] = p->step;
                s["decimals"] = p->decimals;
                s["unit"] = Trimmed(p->unit);
            }
            const std::string also = OtherNameOf(f, p->name);
            if (!also.empty()) s["alsoNamed"] = also;
            // Written for every setting, true or false, so a reader never has to infer it from a
            // missing key.
            s["unitTakes"] = UnitTakes(f, *p);
            settings.push_back(s);
        }
        all.push_back({{"function", FunctionName(f)}, {"settings", settings}});
    }
    // Names are the tables' ASCII; replace keeps odd bytes from throwing.
    return all.dump(JsonIndent, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}
