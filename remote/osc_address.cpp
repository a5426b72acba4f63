/*
 * Turns the web API's settings descriptions into OSC settings and converts values both ways
 * between OSC arguments and the API's JSON. Describe parses the whole description first, giving
 * each setting a path built from its section and its name. Only once all of it has parsed does it
 * replace the kept settings and rebuild the path and name indexes. OscArgToValue turns an incoming
 * argument, plain or /norm, into the value the API reads; OscValueArg and OscValueForScripts read
 * the kept value back out. ParseOscAllow and OscSenderAllowed turn CIDR text into address bytes
 * and a prefix, then compare a sender's address against them bit by bit.
 */
#include "remote/osc_address.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <boost/asio/ip/address.hpp>

namespace {

using Json = nlohmann::ordered_json;

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The setting's part of its address: its name without the section's words
// in front ("Expander Threshold Left" in "Expander": "threshold_left").
std::string SettingPart(const std::string& section, const std::string& name) {
    // The prefix is stripped only when a '_' follows it and something is left: "Expander Threshold
    // Left" in "Expander" gives "threshold_left". A name that is just "Expander" stays "expander",
    // and "Expanderx Gain" keeps its whole name, because its ninth character is not '_'.
    const std::string s = OscName(section), n = OscName(name);
    if (!s.empty() && n.size() > s.size() + 1 && n.compare(0, s.size(), s) == 0 && n[s.size()] == '_')
        return n.substr(s.size() + 1);
    return n;
}

double Rounded(double v, int decimals) {
    // Decimals are held to 0 through 6. With decimals 1, -40.06 becomes round(-400.6) / 10 =
    // -40.1.
    const double scale = std::pow(10.0, decimals < 0 ? 0 : decimals > 6 ? 6 : decimals);
    return std::round(v * scale) / scale;
}

double FloatAsDecimal(float f) {
    char text[32];
    // Tries 1 to 9 significant digits and stops at the first text that reads back as the same
    // float. For -40.0999985f, "-4e+01" and "-40" miss, and "-40.1" matches, so the double
    // returned is -40.1.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(f));
        if (std::strtof(text, nullptr) == f) break;
    }
    return std::strtod(text, nullptr);
}

// A selection's index of its value as the API gives it (the label).
int LabelIndex(const OscSetting& s) {
    // A value that is not a string, or that matches no label, gives 0, the first label. With
    // repeated labels, the first one matching wins.
    if (s.value.is_string())
        for (size_t i = 0; i < s.labels.size(); ++i)
            if (s.labels[i] == s.value.get<std::string>()) return static_cast<int>(i);
    return 0;
}

}  // namespace

// A gap is only marked here. The '_' is written before the next letter or digit, and only after
// something is already out, so leading and trailing runs vanish: " De-esser! " gives "de_esser".
// Text with no letters or digits gives "".
std::string OscName(const std::string& text) {
    std::string out;
    bool gap = false;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            if (gap && !out.empty()) out += '_';
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            gap = false;
        } else {
            gap = true;
        }
    }
    return out;
}

void OscSettingMap::Clear() {
    settings_.clear();
    byPath_.clear();
    byName_.clear();
}

bool OscSettingMap::Describe(const std::string& describedJson) {
    // Parsing without exceptions: text that is not JSON yields a discarded value, which is not an
    // object, so it is refused here.
    const Json all = Json::parse(describedJson, nullptr, false);
    if (!all.is_object()) return false;
    // Built apart from settings_, so a refusal partway through returns before Clear and leaves the
    // kept map as it was.
    std::vector<OscSetting> settings;
    for (const auto& [name, d] : all.items()) {
        if (!d.is_object()) return false;
        OscSetting s;
        s.name = name;
        s.section = d.value("section", "");
        // Settings outside the panel's sections sit under "unit".
        const std::string section = s.section.empty() ? "unit" : OscName(s.section);
        // No section gives "/unit/" plus the name's OscName; "Expander" with "Expander Threshold
        // Left" gives "/expander/threshold_left".
        s.path = "/" + section + "/" + SettingPart(s.section, name);
        const std::string kind = d.value("kind", "");
        // A missing kind, or any kind other than these two, counts as a number.
        s.kind = kind == "switch" ? OscSetting::Kind::Switch
                 : kind == "selection" ? OscSetting::Kind::Selection
                                       : OscSetting::Kind::Number;
        if (s.kind == OscSetting::Kind::Selection && d.contains("labels") && d["labels"].is_array())
            for (const Json& l : d["labels"]) s.labels.push_back(l.is_string() ? l.get<std::string>() : "");
        if (s.kind == OscSetting::Kind::Number) {
            s.min = d.value("min", 0.0);
            s.max = d.value("max", 0.0);
            s.step = d.value("step", 0.0);
            s.decimals = d.value("decimals", 0);
            s.unit = d.value("unit", "");
        }
        // A missing value is kept as null. OscValueArg reads null as off, as the first label, or
        // as 0.
        s.value = d.contains("value") ? d["value"] : Json();
        settings.push_back(std::move(s));
    }
    // ordered_json's items keep the document's order, so settings_ and the "#index" positions
    // follow the description.
    Clear();
    settings_ = std::move(settings);
    for (size_t i = 0; i < settings_.size(); ++i) {
        // Two names that come out alike keep their whole names apart.
        if (byPath_.count(settings_[i].path) != 0)
            settings_[i].path = "/" + OscName(settings_[i].section.empty() ? "unit" : settings_[i].section) + "/" +
                                OscName(settings_[i].name);
        byPath_[settings_[i].path] = i;
        byName_[Lower(settings_[i].name)] = i;
    }
    return true;
}

OscSetting* OscSettingMap::ByPath(const std::string& path) {
    const auto it = byPath_.find(path);
    // The pointer points into settings_ and holds only until the next Describe or Clear replaces
    // the vector.
    return it == byPath_.end() ? nullptr : &settings_[it->second];
}

OscSetting* OscSettingMap::ByName(const std::string& name) {
    const auto it = byName_.find(Lower(name));
    return it == byName_.end() ? nullptr : &settings_[it->second];
}

bool OscArgToValue(const OscSetting& s, const OscArg& arg, bool norm, Json* value, std::string* error) {
    // Text goes to the API as it came, for it to read as a label, "on", or "-40 dB". A /norm
    // address takes numbers only.
    if (arg.type == 's') {
        if (norm) {
            *error = s.name + "/norm takes a number from 0 to 1";
            return false;
        }
        // Labels, "on"/"off", "-40 dB": the API reads them.
        *value = arg.s;
        return true;
    }
    // 'T' and 'F' pass as 1 and 0; 'N' and blobs are refused.
    if (!arg.IsNumber() && arg.type != 'T' && arg.type != 'F') {
        *error = s.name + " takes one number" + (s.kind == OscSetting::Kind::Selection ? " or label" : "");
        return false;
    }
    const double n = arg.Number();
    if (!std::isfinite(n)) {
        *error = s.name + " takes a finite number";
        return false;
    }
    if (norm && (n < 0.0 || n > 1.0)) {
        *error = s.name + "/norm takes 0 to 1";
        return false;
    }
    switch (s.kind) {
    case OscSetting::Kind::Switch:
        *value = norm ? n >= 0.5 : n > 0.5;
        return true;
    case OscSetting::Kind::Selection: {
        const double count = static_cast<double>(s.labels.size());
        // With four labels, /norm 0.4 gives round(0.4 × 3) = 1, sent as "#1". A plain index must
        // be whole and below the label count.
        const double index = norm ? std::round(n * (count - 1)) : n;
        if (std::floor(index) != index || index < 0 || index >= count) {
            *error = s.name + " takes a label or an index from 0 to " + std::to_string(s.labels.size() - 1);
            return false;
        }
        *value = "#" + std::to_string(static_cast<int>(index));
        return true;
    }
    case OscSetting::Kind::Number:
        if (!norm) {
            // A float carries a decimal fraction inexactly (-40.1 arrives as
            // -40.0999985): the shortest text that gives the same float.
            *value = arg.type == 'f' ? FloatAsDecimal(arg.f) : n;
            return true;
        }
        // From min -80, max 0, step 0.5 and decimals 1, /norm 0.33 gives -53.6, which snaps to -80
        // + round(52.8) × 0.5 = -53.5. The clamp comes after the snap, since a step that does not
        // divide the range can snap past max.
        double v = s.min + n * (s.max - s.min);
        if (s.step > 0) v = s.min + std::round((v - s.min) / s.step) * s.step;
        *value = Rounded(std::min(std::max(v, s.min), s.max), s.decimals);
        return true;
    }
    return false;
}

OscArg OscValueArg(const OscSetting& s, bool norm) {
    switch (s.kind) {
    case OscSetting::Kind::Switch: {
        // A switch is on only for a boolean true; a label, a number or null reads as off.
        const bool on = s.value.is_boolean() && s.value.get<bool>();
        return norm ? OscArg::Float(on ? 1.0f : 0.0f) : OscArg::Int(on ? 1 : 0);
    }
    case OscSetting::Kind::Selection: {
        const int index = LabelIndex(s);
        if (!norm) return OscArg::Int(index);
        // Index 1 of four labels gives 1 / 3 ≈ 0.333. A single label or none gives 0.
        return OscArg::Float(s.labels.size() > 1 ? static_cast<float>(index) / static_cast<float>(s.labels.size() - 1)
                                                 : 0.0f);
    }
    case OscSetting::Kind::Number: break;
    }
    const double v = s.value.is_number() ? s.value.get<double>() : 0.0;
    if (!norm) return OscArg::Float(static_cast<float>(v));
    // -53.5 in -80 to 0 gives 26.5 / 80 = 0.33125. A range with max not above min gives 0.
    return OscArg::Float(s.max > s.min ? static_cast<float>((v - s.min) / (s.max - s.min)) : 0.0f);
}

OscArg OscValueForScripts(const OscSetting& s) {
    // A selection answers with its label text; anything else answers as on a plain address.
    if (s.kind == OscSetting::Kind::Selection && s.value.is_string()) return OscArg::String(s.value.get<std::string>());
    return OscValueArg(s, false);
}

bool ParseOscAllow(const std::string& text, OscAllowedNet* net, std::string* error) {
    const size_t slash = text.find('/');
    // With no '/', npos takes the whole text as the address, and the prefix becomes the full 32 or
    // 128 bits.
    const std::string address = text.substr(0, slash);
    boost::system::error_code ec;
    const boost::asio::ip::address a = boost::asio::ip::make_address(address, ec);
    int prefix = -1;
    if (!ec) {
        const int bits = a.is_v4() ? 32 : 128;
        if (slash == std::string::npos) {
            prefix = bits;
        } else {
            const std::string digits = text.substr(slash + 1);
            char* end = nullptr;
            // Empty or over-three-character digits leave end null, so the prefix stays -1. strtol
            // must use up every digit: "/24x" is refused.
            const long p = digits.empty() || digits.size() > 3 ? -1 : std::strtol(digits.c_str(), &end, 10);
            if (end != nullptr && *end == '\0' && p >= 0 && p <= bits) prefix = static_cast<int>(p);
        }
    }
    if (prefix < 0) {
        *error = "--osc-allow takes an address or a network, ADDRESS/BITS (192.168.1.0/24, fd00::/8): \"" + text + "\"";
        return false;
    }
    net->prefix = prefix;
    if (a.is_v4()) {
        const auto b = a.to_v4().to_bytes();
        net->bytes.assign(b.begin(), b.end());
    } else {
        const auto b = a.to_v6().to_bytes();
        net->bytes.assign(b.begin(), b.end());
    }
    return true;
}

bool OscSenderAllowed(const std::vector<OscAllowedNet>& nets, const std::string& address) {
    if (nets.empty()) return true;
    boost::system::error_code ec;
    boost::asio::ip::address a = boost::asio::ip::make_address(address, ec);
    if (ec) return false;
    if (a.is_v6() && a.to_v6().is_v4_mapped())
        a = boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, a.to_v6());
    std::vector<uint8_t> bytes;
    if (a.is_v4()) {
        const auto b = a.to_v4().to_bytes();
        bytes.assign(b.begin(), b.end());
    } else {
        const auto b = a.to_v6().to_bytes();
        bytes.assign(b.begin(), b.end());
    }
    for (const OscAllowedNet& n : nets) {
        // An IPv4 net never matches an IPv6 sender, or the other way round. Prefix 0 matches every
        // address of its family.
        if (n.bytes.size() != bytes.size()) continue;
        bool in = true;
        for (int bit = 0; bit < n.prefix && in; ++bit) {
            // Bit 10 lies in byte 1 under mask 0x80 >> 2 = 0x20.
            const uint8_t mask = static_cast<uint8_t>(0x80 >> (bit % 8));
            in = (bytes[static_cast<size_t>(bit / 8)] & mask) == (n.bytes[static_cast<size_t>(bit / 8)] & mask);
        }
        if (in) return true;
    }
    return false;
}
