// The OSC address scheme of the served units, apart from any socket:
// /qiv72/{unit}/{section}/{setting} with lower-case names
// (/qiv72/1/expander/threshold_left), the same with /norm for 0 to 1
// across the range, and the unit's own addresses (set, get, store,
// recall, boot, undo, redo, compare). A unit's settings come from the
// descriptions the web API gives (GET settings?describe=1), so that OSC
// reads and writes what the API does and sets through the same door.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "remote/osc_codec.h"

// Lower case, every run of other characters than letters and digits one
// '_', none at the ends: "De-esser" gives "de_esser".
std::string OscName(const std::string& text);

// One setting of a unit's running function as OSC sees it.
struct OscSetting {
    std::string name;     // "Expander Threshold Left", as the API names it
    std::string path;     // "/expander/threshold_left", below the unit
    std::string section;  // "Expander"
    enum class Kind { Number, Switch, Selection } kind = Kind::Number;
    double min = 0.0, max = 0.0, step = 0.0;
    int decimals = 0;
    std::string unit;                 // "dB"
    std::vector<std::string> labels;  // of a selection
    nlohmann::ordered_json value;     // as the API gives it: number, label or true/false
};

class OscSettingMap {
public:
    // From the object GET settings?describe=1 answers with; false for one
    // that is not such an object (nothing kept then).
    bool Describe(const std::string& describedJson);
    void Clear();

    const std::vector<OscSetting>& Settings() const { return settings_; }
    // By path below the unit ("/expander/threshold_left"), or by the
    // API's name (case ignored); null for none.
    OscSetting* ByPath(const std::string& path);
    OscSetting* ByName(const std::string& name);

private:
    std::vector<OscSetting> settings_;
    std::map<std::string, size_t> byPath_, byName_;
};

// What an argument sent to a setting's address asks for, as the API's
// JSON value ("Expander Threshold Left": -40.0); false, with the reason,
// for an argument the setting cannot take. `norm`: 0 to 1 across the
// range (switches off below 0.5, selections evenly spread).
bool OscArgToValue(const OscSetting& setting, const OscArg& arg, bool norm, nlohmann::ordered_json* value,
                   std::string* error);
// The setting's value as its address gives it: a number as float,
// a switch 0/1 and a selection's index as int; with `norm` 0 to 1 as float.
OscArg OscValueArg(const OscSetting& setting, bool norm);
// The value as /get answers it: a number as float, a switch 0/1, a
// selection's label as string.
OscArg OscValueForScripts(const OscSetting& setting);

// Senders that may reach the server: --osc-allow CIDR ("192.168.1.0/24",
// "10.0.0.7", "fd00::/8"). An IPv4 address mapped into IPv6 counts as the
// IPv4 address.
struct OscAllowedNet {
    std::vector<uint8_t> bytes;  // 4 or 16
    int prefix = 0;
};
bool ParseOscAllow(const std::string& text, OscAllowedNet* net, std::string* error);
// Whether `address` (text, as the system gives it) lies in one of `nets`;
// every sender when there are none.
bool OscSenderAllowed(const std::vector<OscAllowedNet>& nets, const std::string& address);
