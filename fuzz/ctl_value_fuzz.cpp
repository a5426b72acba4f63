// Values as a script types them for qiv72ctl set: any bytes for any of the
// unit's settings. A value is taken only inside the setting's range (a
// label's number for a selection, 0 or 1 for a switch), a refusal always
// says why, --clamp never takes what plain reading refuses for its form,
// and what status prints for a taken value reads back to the same value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "setup/setting_values.h"
#include "fuzz/fuzz_support.h"
#include "model/param_tables.h"

namespace {

void CheckTaken(const ParamDesc& p, const ValueReading& r) {
    if (!(r.value >= p.min && r.value <= p.max)) std::abort();
    if (p.kind == ControlKind::Toggle && r.value != 0.0 && r.value != 1.0) std::abort();
    if (p.labels != nullptr && (r.value != std::floor(r.value) || LabelOf(p, r.value) == nullptr)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    FuzzResetTables();
    const int function = 1 + data[0] % 3;
    const std::vector<ParamDesc*> settings = UnitSettingsOf(Unit.tables, function);
    if (settings.empty()) std::abort();
    ParamDesc& p = *settings[data[1] % settings.size()];
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);

    const ValueReading plain = ParseSettingValue(p, text, false);
    const ValueReading clamped = ParseSettingValue(p, text, true);
    if (!plain.ok && plain.error.empty()) std::abort();
    if (!clamped.ok && clamped.error.empty()) std::abort();
    if (plain.ok) {
        CheckTaken(p, plain);
        if (!plain.note.empty() || !clamped.ok || clamped.value != plain.value) std::abort();
    }
    if (!clamped.ok) return 0;
    CheckTaken(p, clamped);

    // status prints it; set reads that back to the same value.
    p.value = WireValue(function, p, clamped.value);
    const ValueReading again = ParseSettingValue(p, SettingText(p), false);
    if (!again.ok) std::abort();
    if (p.kind != ControlKind::Numeric && again.value != p.value) std::abort();
    if (p.kind == ControlKind::Numeric && std::fabs(again.value - p.value) > std::pow(10.0, -p.decimals)) std::abort();
    return 0;
}
