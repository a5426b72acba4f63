// What any sender on the network may put in an OSC datagram: the packet
// reader must refuse it or read it into messages that write back to bytes
// it reads again as the same messages; every argument is then offered to a
// setting of each kind as a value and as a norm, and the input's text is
// read as an --osc-allow network.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "remote/osc_address.h"
#include "remote/osc_codec.h"

namespace {

const OscSettingMap& Settings() {
    static OscSettingMap map = [] {
        OscSettingMap m;
        m.Describe(R"({"Expander Threshold Left": {"value": -40.0, "section": "Expander", "kind": "number",
                       "min": -60.0, "max": 0.0, "step": 0.5, "decimals": 1, "unit": "dB"},
                       "Phase Invert Left": {"value": false, "section": "Input", "kind": "switch"},
                       "Dither": {"value": "Off", "section": "Output", "kind": "selection", "labels": ["Off", "16 bit"]}})");
        return m;
    }();
    return map;
}

bool Same(const OscMessage& a, const OscMessage& b) {
    if (a.address != b.address || a.args.size() != b.args.size()) return false;
    for (size_t i = 0; i < a.args.size(); ++i) {
        const OscArg &x = a.args[i], &y = b.args[i];
        if (x.type != y.type || x.i != y.i || x.s != y.s) return false;
        if (x.type == 'f' && !(x.f == y.f || (x.f != x.f && y.f != y.f))) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<OscMessage> messages;
    if (DecodeOscPacket(data, size, &messages)) {
        for (const OscMessage& m : messages) {
            const std::string bytes = EncodeOscMessage(m);
            std::vector<OscMessage> again;
            if (!DecodeOscPacket(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &again) ||
                again.size() != 1 || !Same(again[0], m))
                __builtin_trap();
            for (const OscArg& a : m.args) {
                for (const OscSetting& s : Settings().Settings()) {
                    nlohmann::ordered_json v;
                    std::string error;
                    OscArgToValue(s, a, false, &v, &error);
                    OscArgToValue(s, a, true, &v, &error);
                }
            }
        }
    }
    OscAllowedNet net;
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (ParseOscAllow(text, &net, &error) && !(net.bytes.size() == 4 || net.bytes.size() == 16)) __builtin_trap();
    return 0;
}
