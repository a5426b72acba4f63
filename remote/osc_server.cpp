/*
 * Bridges OSC over UDP to the units' handlers. Datagrams from allowed senders are decoded and
 * routed by address under /qiv72/<unit>/ either to a live set message or to an API POST, and
 * refusals go back to the sender as /qiv72/error. In the other direction, Publish posts each
 * unit's state and meter messages onto the Asio thread, where changes are cached per unit and sent
 * to every unexpired subscriber. Each unit's setting map is rebuilt from the API's settings
 * description at Start and after every snapshot, and the same cached state and settings feed the
 * OSCQuery JSON. All Impl state except the subscribed flag is touched on the io_context thread
 * only, so handler replies are posted back onto it.
 */
#include "remote/osc_server.h"

#include <cctype>
#include <chrono>
#include <cstring>
#include <thread>

#include <boost/asio.hpp>
#include <nlohmann/json.hpp>

#include "remote/listen_error.h"
#include "remote/osc_subscriptions.h"

namespace {

namespace net = boost::asio;
using udp = net::ip::udp;
using Json = nlohmann::ordered_json;

// Every address served or sent starts here: subscribe and unsubscribe sit directly below it, and
// each unit sits below Root/<number>.
constexpr char Root[] = "/qiv72";
// Appended to a setting's path to address the same value scaled 0 to 1 across its range.
constexpr char NormSuffix[] = "/norm";
// sizeof counts the terminating null, so one is taken off to get the 5 visible characters.
constexpr size_t NormSuffixSize = sizeof NormSuffix - 1;
constexpr int StatusOk = 200;

// Steady clock, so subscription expiry is not moved by wall-clock changes.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Each char is cast to unsigned char before tolower, because a negative char value is undefined
// input for it.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Compact output; invalid UTF-8 in a string is replaced instead of making dump throw.
std::string Dumped(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// At most 9 digits, so the std::stoi in FindUnit stays within int (999999999 fits). An empty text
// is not a number and falls through to the name match.
bool AllDigits(const std::string& s) {
    if (s.empty() || s.size() > 9) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Copies the float's bits into a word and writes it most significant byte first, e.g. 1.0f is
// 0x3F800000 and goes out as 3F 80 00 00.
void PutFloat(std::string* out, float v) {
    uint32_t word = 0;
    std::memcpy(&word, &v, sizeof word);
    const char bytes[4] = {static_cast<char>(word >> 24), static_cast<char>(word >> 16), static_cast<char>(word >> 8),
                           static_cast<char>(word)};
    out->append(bytes, 4);
}

// Writes the low 16 bits high byte first, e.g. 300 goes out as 01 2C.
void PutU16(std::string* out, size_t v) {
    out->push_back(static_cast<char>((v >> 8) & 0xff));
    out->push_back(static_cast<char>(v & 0xff));
}

// An action address (undo, store, ...) acts on no argument or on a true
// one: a button sends 1 when pressed and 0 when let go.
bool Pressed(const std::vector<OscArg>& args) {
    // A bare address with no argument counts as a press.
    if (args.empty()) return true;
    const OscArg& a = args[0];
    // True, any nonzero number or any string acts; F, 0 and other types do not.
    return a.type == 'T' || (a.IsNumber() && a.Number() != 0.0) || a.type == 's';
}

// "A", "B" or "" for the live messages' compare field.
std::string CompareText(const Json& v) { return v.is_string() ? v.get<std::string>() : ""; }

}  // namespace

// All the server's state behind the pointer in OscServer; options and handlers do not change after
// construction.
struct OscServer::Impl {
    OscServerOptions options;
    OscHandlers handlers;
    // The concurrency hint of 1 matches the single thread that Start gives it.
    net::io_context ioc{1};
    udp::socket socket{ioc};
    std::thread thread;
    // Atomic because Subscribed() reads it from any thread while the OSC thread writes it.
    std::atomic<bool> subscribed{false};

    // The OSC thread only.
    struct Unit {
        OscServedUnit info;
        OscSettingMap settings;
        Json state = Json::object();  // function, online, currentMemory, ...
        std::vector<std::string> meterNames;
        // Compared against the value captured in a description request, so only the reply to the
        // newest request is applied.
        int describing = 0;  // the newest description asked for
    };
    // Indexed by channel, in the order of options.units; the size does not change after
    // construction.
    std::vector<Unit> units;
    OscSubscriptions<udp::endpoint> subscribers;
    // One receive buffer reused for every datagram; Received finishes with it before Receive arms
    // the next read.
    std::vector<uint8_t> buffer = std::vector<uint8_t>(OscMaxPacketBytes + 1);
    // Filled in by async_receive_from and overwritten by the next receive; handlers that outlive a
    // datagram capture a copy of it.
    udp::endpoint sender;

    // Every unit starts with no settings, empty state and describing 0; the subscription list
    // expires entries after options.subscriptionMs.
    Impl(OscServerOptions o, OscHandlers h)
        : options(std::move(o)), handlers(std::move(h)), subscribers(options.subscriptionMs) {
        for (const OscServedUnit& u : options.units) units.push_back({u, {}, Json::object(), {}, 0});
    }

    // For example, unit number 3 gives "/qiv72/3".
    std::string UnitPrefix(const Unit& u) const { return std::string(Root) + "/" + std::to_string(u.info.number); }

    // Errors are ignored: a failed UDP send is dropped like a lost datagram.
    void Send(const udp::endpoint& to, const OscMessage& m) {
        boost::system::error_code ec;
        socket.send_to(net::buffer(EncodeOscMessage(m)), to, 0, ec);
    }
    // Encodes once for all receivers. ForEach first drops expired subscriptions, so the flag is
    // refreshed afterwards to turn false once the last one lapses.
    void SendAll(const OscMessage& m) {
        const std::string bytes = EncodeOscMessage(m);
        subscribers.ForEach(NowMs(), [&](const udp::endpoint& to) {
            boost::system::error_code ec;
            socket.send_to(net::buffer(bytes), to, 0, ec);
        });
        subscribed = subscribers.Count() > 0;
    }
    void Error(const udp::endpoint& to, const std::string& why) { Send(to, {std::string(Root) + "/error", {OscArg::String(why)}}); }

    // --- receiving ---------------------------------------------------------

    void Receive() {
        // Re-arms after every datagram and every error except operation_aborted, which comes when
        // Stop ends the io_context or closes the socket and so ends the loop.
        socket.async_receive_from(net::buffer(buffer), sender, [this](boost::system::error_code ec, size_t size) {
            if (ec == net::error::operation_aborted) return;
            if (!ec) Received(size);
            Receive();
        });
    }

    // Drops, without any answer, datagrams from senders outside options.allow and packets that
    // fail to decode; a bundle's messages are handled in order.
    void Received(size_t size) {
        boost::system::error_code ec;
        if (!OscSenderAllowed(options.allow, sender.address().to_string(ec))) return;
        std::vector<OscMessage> messages;
        if (!DecodeOscPacket(buffer.data(), size, &messages)) return;
        for (const OscMessage& m : messages) Handle(m, sender);
    }

    // All digits look up by number, anything else looks up by name, compared case-insensitively or
    // in its OscName form. So "2" finds unit number 2 even when another unit is named "2", and the
    // first match wins.
    Unit* FindUnit(const std::string& text) {
        for (Unit& u : units) {
            if (AllDigits(text) ? u.info.number == std::stoi(text)
                                : Lower(u.info.name) == Lower(text) || OscName(u.info.name) == text)
                return &u;
        }
        return nullptr;
    }

    // subscribe and unsubscribe act on the sending endpoint itself; everything else must name a
    // unit after the root.
    void Handle(const OscMessage& m, const udp::endpoint& from) {
        const std::string root = std::string(Root) + "/";
        if (m.address == root + "subscribe") {
            // Only a new subscriber gets the full dump; a renewal just moves its expiry.
            if (subscribers.Renew(from, NowMs())) TellEverything(from);
            subscribed = true;
            return;
        }
        if (m.address == root + "unsubscribe") {
            subscribers.Remove(from);
            subscribed = subscribers.Count() > 0;
            return;
        }
        // Addresses outside the root are ignored silently, with no error reply.
        if (m.address.compare(0, root.size(), root) != 0) return;
        const std::string rest = m.address.substr(root.size());
        const size_t slash = rest.find('/');
        // An address naming a unit but nothing below it, e.g. "/qiv72/2", is ignored.
        if (slash == std::string::npos) return;
        Unit* u = FindUnit(rest.substr(0, slash));
        if (u == nullptr) return Error(from, "no unit \"" + rest.substr(0, slash) + "\"");
        HandleUnit(*u, rest.substr(slash), m.args, from);
    }

    // Fixed verbs are tried first, then a setting's path with an optional /norm, then a state
    // field read by its address; anything else answers with an error.
    void HandleUnit(Unit& u, const std::string& path, const std::vector<OscArg>& args, const udp::endpoint& from) {
        // The unit's index in units, which is its channel for the live handler.
        const int channel = static_cast<int>(&u - units.data());
        const std::string api = "/api/units/" + std::to_string(u.info.number) + "/";
        if (path == "/set") {
            if (args.size() != 2 || args[0].type != 's')
                return Error(from, "set takes a setting's name and its value");
            OscSetting* s = u.settings.ByName(args[0].s);
            // A name missing from the map is still forwarded, with the argument converted as-is,
            // so the live handler decides whether it exists.
            if (s == nullptr) return SetValue(channel, args[0].s, ToJson(args[1]), false, from);
            Json value;
            std::string error;
            if (!OscArgToValue(*s, args[1], false, &value, &error)) return Error(from, error);
            return SetValue(channel, s->name, value, false, from);
        }
        if (path == "/get") {
            if (args.size() != 1 || args[0].type != 's') return Error(from, "get takes a setting's name");
            const OscSetting* s = u.settings.ByName(args[0].s);
            if (s == nullptr) return Error(from, "no setting \"" + args[0].s + "\" in the running function");
            // The answer always comes on <prefix>/value, carrying the setting's name and its
            // value.
            return Send(from, {UnitPrefix(u) + "/value", {OscArg::String(s->name), OscValueForScripts(*s)}});
        }
        if (path == "/meters/names") {
            OscMessage m{UnitPrefix(u) + "/meters/names", {}};
            for (const std::string& n : u.meterNames) m.args.push_back(OscArg::String(n));
            return Send(from, m);
        }
        if (path == "/undo" || path == "/redo" || path == "/compare") {
            // Only a press acts; a button's release (0) is dropped without a reply.
            if (!Pressed(args)) return;
            // path.substr(1) turns "/undo" into "undo", giving /api/units/<number>/undo.
            return Api(api + path.substr(1), "{}", from);
        }
        if (path == "/recall") {
            if (args.size() != 1 || !args[0].IsNumber()) return Error(from, "recall takes a memory number");
            // Number() is sent as-is, so the memory goes into the JSON body as a double.
            return Api(api + "recall", Dumped(Json{{"memory", args[0].Number()}}), from);
        }
        if (path == "/store") {
            if (args.size() != 2 || !args[0].IsNumber() || args[1].type != 's')
                return Error(from, "store takes a memory number and a name");
            return Api(api + "store", Dumped(Json{{"memory", args[0].Number()}, {"name", args[1].s}}), from);
        }
        if (path == "/boot") {
            if (args.size() != 1 || args[0].type != 's') return Error(from, "boot takes a function's name");
            return Api(api + "boot", Dumped(Json{{"function", args[0].s}}), from);
        }
        // The path must be longer than "/norm", so a path that is exactly "/norm" is looked up
        // unstripped.
        const bool norm = path.size() > NormSuffixSize && path.compare(path.size() - NormSuffixSize, NormSuffixSize, NormSuffix) == 0;
        OscSetting* s = u.settings.ByPath(norm ? path.substr(0, path.size() - NormSuffixSize) : path);
        if (s == nullptr) {
            // Unit state asked for by its address.
            const std::string field = path.substr(1);
            // A state field is readable only with no arguments: "/memory" maps through StateKey to
            // "currentMemory" and answers with its cached value.
            if (args.empty() && !field.empty() && u.state.contains(StateKey(field)))
                return Send(from, StateMessage(u, StateKey(field), u.state[StateKey(field)]));
            return Error(from, "no such address in the running function: " + UnitPrefix(u) + path);
        }
        // No argument reads the setting, either plain or normalised, depending on the suffix.
        if (args.empty()) return Send(from, {UnitPrefix(u) + path, {OscValueArg(*s, norm)}});
        if (args.size() != 1) return Error(from, UnitPrefix(u) + path + " takes one value");
        Json value;
        std::string error;
        if (!OscArgToValue(*s, args[0], norm, &value, &error)) return Error(from, error);
        // A surface's fader sends a stream of values while it moves: one
        // drag, one step to undo.
        SetValue(channel, s->name, value, true, from);
    }

    // Blobs and any other types become null, leaving the live handler to refuse them.
    static Json ToJson(const OscArg& a) {
        switch (a.type) {
        case 'i': return a.i;
        case 'f': return static_cast<double>(a.f);
        case 's': return a.s;
        case 'T': return true;
        case 'F': return false;
        default: return nullptr;
        }
    }

    // Builds {"set":{name:value}}, adding "drag":true for fader moves, e.g.
    // {"set":{"Gain":-3.5},"drag":true}.
    void SetValue(int channel, const std::string& name, const Json& value, bool drag, const udp::endpoint& from) {
        Json message;
        message["set"][name] = value;
        if (drag) message["drag"] = true;
        // The reply may arrive on another thread, so the error is sent from a task posted to the
        // io_context, which owns the socket.
        handlers.live(channel, Dumped(message), [this, from](RemoteResponse r) {
            net::post(ioc, [this, from, r] {
                // Parsed without exceptions; a body that is not a JSON object, or that has no type
                // "error", sends nothing.
                const Json j = Json::parse(r.body, nullptr, false);
                if (j.is_object() && j.value("type", "") == "error") Error(from, j.value("error", "refused"));
            });
        });
    }

    // A 200 answer stays silent; any other status is posted back to the OSC thread and reported to
    // the sender.
    void Api(const std::string& path, const std::string& body, const udp::endpoint& from) {
        RemoteRequest r{AccessRole::Control, "POST", path, "", body};
        handlers.api(r, [this, from](RemoteResponse response) {
            if (response.status == StatusOk) return;
            net::post(ioc, [this, from, response] {
                const Json j = Json::parse(response.body, nullptr, false);
                Error(from, j.is_object() ? j.value("error", "refused") : "refused");
            });
        });
    }

    // --- what the units say --------------------------------------------------

    // The live messages' fields and their addresses below the unit.
    static std::string StateAddress(const std::string& key) {
        // Three live keys get lower-case underscore addresses; every other key is used as its own
        // address.
        if (key == "currentMemory") return "memory";
        if (key == "canUndo") return "can_undo";
        if (key == "canRedo") return "can_redo";
        return key;
    }
    // The inverse of StateAddress, used when a client reads a state field by its address.
    static std::string StateKey(const std::string& address) {
        if (address == "memory") return "currentMemory";
        if (address == "can_undo") return "canUndo";
        if (address == "can_redo") return "canRedo";
        return address;
    }
    // Only these seven live fields are cached and forwarded; other fields of a state message are
    // skipped.
    static bool IsStateKey(const std::string& key) {
        return key == "function" || key == "online" || key == "currentMemory" || key == "unsaved" || key == "canUndo" ||
               key == "canRedo" || key == "compare";
    }
    // function and compare become strings; booleans become 1 or 0, numbers ints, anything else 0.
    // For example, canUndo true becomes <prefix>/can_undo 1.
    OscMessage StateMessage(const Unit& u, const std::string& key, const Json& v) const {
        OscMessage m{UnitPrefix(u) + "/" + StateAddress(key), {}};
        if (key == "function") m.args.push_back(OscArg::String(v.is_string() ? v.get<std::string>() : ""));
        else if (key == "compare") m.args.push_back(OscArg::String(CompareText(v)));
        else if (v.is_boolean()) m.args.push_back(OscArg::Int(v.get<bool>() ? 1 : 0));
        else m.args.push_back(OscArg::Int(v.is_number() ? v.get<int>() : 0));
        return m;
    }

    // Each setting goes out twice, plain and on /norm; a null `to` sends to every subscriber
    // instead of one client.
    void SendSetting(const Unit& u, const OscSetting& s, const udp::endpoint* to) {
        const OscMessage plain{UnitPrefix(u) + s.path, {OscValueArg(s, false)}};
        const OscMessage norm{UnitPrefix(u) + s.path + NormSuffix, {OscValueArg(s, true)}};
        if (to != nullptr) {
            Send(*to, plain);
            Send(*to, norm);
        } else {
            SendAll(plain);
            SendAll(norm);
        }
    }

    // A new subscriber gets every unit's cached state and all its settings at once, so it does not
    // wait for changes.
    void TellEverything(const udp::endpoint& to) {
        for (const Unit& u : units) {
            for (const auto& [key, v] : u.state.items()) Send(to, StateMessage(u, key, v));
            for (const OscSetting& s : u.settings.Settings()) SendSetting(u, s, &to);
        }
    }

    // The unit's settings as the API describes them; asked again at every
    // snapshot (a new function brings other settings).
    void Describe(int channel) {
        // Sends a GET for the unit's settings description and applies the reply on the OSC thread.
        Unit& u = units[static_cast<size_t>(channel)];
        // If two snapshots come close together, the reply to request 1 arriving after request 2
        // has been sent is dropped at the check below.
        const int asked = ++u.describing;
        RemoteRequest r{AccessRole::Control, "GET", "/api/units/" + std::to_string(u.info.number) + "/settings",
                        "describe=1", ""};
        handlers.api(r, [this, channel, asked](RemoteResponse response) {
            net::post(ioc, [this, channel, asked, response] {
                Unit& v = units[static_cast<size_t>(channel)];
                if (asked != v.describing) return;
                // A failed request or an unreadable description empties the map, so addresses from
                // the previous function stop answering.
                if (response.status != StatusOk || !v.settings.Describe(response.body)) v.settings.Clear();
                for (const OscSetting& s : v.settings.Settings()) SendSetting(v, s, nullptr);
            });
        });
    }

    // Applies a live state message: changed state fields are cached and broadcast, a snapshot asks
    // for a fresh description, and changed setting values are stored and broadcast.
    void OnState(int channel, const std::string& text) {
        Unit& u = units[static_cast<size_t>(channel)];
        const Json j = Json::parse(text, nullptr, false);
        if (!j.is_object()) return;
        for (const auto& [key, v] : j.items()) {
            // Unknown keys and unchanged values send nothing, so repeated identical state costs no
            // traffic.
            if (!IsStateKey(key) || (u.state.contains(key) && u.state[key] == v)) continue;
            u.state[key] = v;
            SendAll(StateMessage(u, key, v));
        }
        // A snapshot's settings are not applied here; the new description that Describe fetches
        // supplies the values.
        if (j.value("type", "") == "snapshot") return Describe(channel);
        if (!j.contains("settings") || !j["settings"].is_object()) return;
        for (const auto& [name, v] : j["settings"].items()) {
            OscSetting* s = u.settings.ByName(name);
            if (s == nullptr) continue;
            // Names missing from the current map are skipped; a value is stored unchecked and
            // rebroadcast in both forms.
            s->value = v;
            SendSetting(u, *s, nullptr);
        }
    }

    // One blob per frame: the meters' count and the bands' count as
    // 16-bit numbers, then every meter's level and every band's in dB as
    // 32-bit floats, big-endian like all of OSC.
    void OnMeters(int channel, const std::string& text) {
        // Messages without a "meters" object are ignored; "bands" is optional and counts as empty
        // when absent or not an array.
        Unit& u = units[static_cast<size_t>(channel)];
        const Json j = Json::parse(text, nullptr, false);
        if (!j.is_object() || !j.contains("meters") || !j["meters"].is_object()) return;
        const Json& meters = j["meters"];
        const Json bands = j.contains("bands") && j["bands"].is_array() ? j["bands"] : Json::array();
        // The names are rebuilt every frame in the meters object's key order, which ordered_json
        // keeps, so the names list matches the blob's order.
        u.meterNames.clear();
        std::string blob;
        PutU16(&blob, meters.size());
        PutU16(&blob, bands.size());
        for (const auto& [name, v] : meters.items()) {
            u.meterNames.push_back(name);
            // A non-numeric level goes out as -200 dB. Two meters and one band make 2 + 2 + 3 × 4
            // = 16 bytes.
            PutFloat(&blob, v.is_number() ? v.get<float>() : -200.0f);
        }
        for (const Json& v : bands) PutFloat(&blob, v.is_number() ? v.get<float>() : -200.0f);
        const int frame = j.value("frame", 0);
        SendAll({UnitPrefix(u) + "/meters", {OscArg::Int(frame), OscArg::Blob(blob)}});
    }

    // --- OSCQuery --------------------------------------------------------------

    static Json Node(const std::string& path, const std::string& description) {
        // An OSCQuery container node: its full path and, when given, a description.
        Json n;
        n["FULL_PATH"] = path;
        if (!description.empty()) n["DESCRIPTION"] = description;
        return n;
    }
    // Adds the OSC type tag and the OSCQuery access value (1 read, 2 write, 3 both) to a node.
    static Json Leaf(const std::string& path, const std::string& type, int access, const std::string& description) {
        Json n = Node(path, description);
        n["TYPE"] = type;
        n["ACCESS"] = access;
        return n;
    }

    // Any query text containing HOST_INFO gets the host description; everything else gets the
    // whole address tree built from the current cache.
    std::string QueryJson(const std::string& query, const std::string& host) {
        if (query.find("HOST_INFO") != std::string::npos) {
            Json info;
            info["NAME"] = "qiv72ctl serve";
            info["OSC_IP"] = host;
            // The socket's actual port, which differs from options.port when that was 0.
            info["OSC_PORT"] = socket.local_endpoint().port();
            info["OSC_TRANSPORT"] = "UDP";
            info["EXTENSIONS"] = {{"ACCESS", true}, {"VALUE", true}, {"RANGE", true}, {"DESCRIPTION", true},
                                  {"UNIT", true}};
            return Dumped(info);
        }
        constexpr int Write = 2, ReadWrite = 3;
        Json root = Node("/", "");
        Json qiv = Node(Root, "QIV-72 units");
        // Integer seconds: the default 10000 ms reads "renew within 10 s".
        qiv["CONTENTS"]["subscribe"] =
            Leaf(std::string(Root) + "/subscribe", "", Write,
                 "every change and the meters to the sender; renew within " +
                     std::to_string(options.subscriptionMs / 1000) + " s");
        qiv["CONTENTS"]["unsubscribe"] = Leaf(std::string(Root) + "/unsubscribe", "", Write, "");
        for (const Unit& u : units) {
            const std::string p = UnitPrefix(u);
            const std::string function = u.state.contains("function") && u.state["function"].is_string()
                                             ? u.state["function"].get<std::string>()
                                             : "";
            Json unit = Node(p, u.info.name + (function.empty() ? "" : " (" + function + ")"));
            Json& c = unit["CONTENTS"];
            c["set"] = Leaf(p + "/set", "s", Write, "a setting by its name: name, value");
            c["get"] = Leaf(p + "/get", "s", Write, "a setting by its name; the answer comes on " + p + "/value");
            c["store"] = Leaf(p + "/store", "is", Write, "memory, name");
            c["recall"] = Leaf(p + "/recall", "i", Write, "memory");
            c["boot"] = Leaf(p + "/boot", "s", Write, "Dual Mono, Stereo or Analyser");
            c["undo"] = Leaf(p + "/undo", "", Write, "");
            c["redo"] = Leaf(p + "/redo", "", Write, "");
            c["compare"] = Leaf(p + "/compare", "", Write, "A/B compare: the other side");
            Json meters = Leaf(p + "/meters", "ib", 1,
                               "per frame: frame number; blob of meter count, band count (16 bit) and levels in dB "
                               "(32-bit floats), big-endian");
            std::string names;
            for (const std::string& n : u.meterNames) names += (names.empty() ? "" : ", ") + n;
            if (!names.empty()) meters["CONTENTS"]["names"] = Leaf(p + "/meters/names", "", 1, names);
            c["meters"] = meters;
            for (const auto& [key, v] : u.state.items()) {
                const OscMessage m = StateMessage(u, key, v);
                // Built through StateMessage, so the type and value shown match what a subscriber
                // receives.
                Json leaf = Leaf(m.address, std::string(1, m.args[0].type), 1, "");
                leaf["VALUE"] = Json::array({m.args[0].type == 's' ? Json(m.args[0].s) : Json(m.args[0].i)});
                c[StateAddress(key)] = leaf;
            }
            for (const OscSetting& s : u.settings.Settings()) {
                // A setting path is "/section/name": "/eq/gain" splits at its second slash into
                // section "eq" and name "gain".
                const size_t cut = s.path.find('/', 1);
                const std::string section = s.path.substr(1, cut - 1), name = s.path.substr(cut + 1);
                Json& sec = c[section];
                // The first setting in a section creates its node, described by the setting's
                // section text.
                if (!sec.contains("FULL_PATH")) sec = Node(p + "/" + section, s.section);
                const OscArg a = OscValueArg(s, false);
                Json leaf = Leaf(p + s.path, std::string(1, a.type), ReadWrite, s.name);
                // The value is given as a float or an int, whichever the plain argument carries.
                leaf["VALUE"] = Json::array({a.type == 'f' ? Json(a.f) : Json(a.i)});
                if (s.kind == OscSetting::Kind::Number) {
                    leaf["RANGE"] = Json::array({{{"MIN", s.min}, {"MAX", s.max}}});
                    if (!s.unit.empty()) leaf["UNIT"] = Json::array({s.unit});
                } else if (s.kind == OscSetting::Kind::Switch) {
                    leaf["RANGE"] = Json::array({{{"MIN", 0}, {"MAX", 1}}});
                } else {
                    // A choice ranges over label indexes: three labels give MAX 2 and a
                    // description such as "Mode: 0 A, 1 B, 2 C".
                    leaf["RANGE"] = Json::array({{{"MIN", 0}, {"MAX", static_cast<int>(s.labels.size()) - 1}}});
                    std::string labels;
                    for (size_t i = 0; i < s.labels.size(); ++i)
                        labels += (i ? ", " : "") + std::to_string(i) + " " + s.labels[i];
                    leaf["DESCRIPTION"] = s.name + ": " + labels;
                }
                // Each setting's normalised form is listed as a child of its leaf.
                Json norm = Leaf(p + s.path + NormSuffix, "f", ReadWrite, s.name + ", 0 to 1 across its range");
                norm["RANGE"] = Json::array({{{"MIN", 0}, {"MAX", 1}}});
                norm["VALUE"] = Json::array({OscValueArg(s, true).f});
                leaf["CONTENTS"]["norm"] = norm;
                sec["CONTENTS"][name] = leaf;
            }
            qiv["CONTENTS"][std::to_string(u.info.number)] = unit;
        }
        root["CONTENTS"]["qiv72"] = qiv;
        return Dumped(root);
    }
};

OscServer::OscServer(OscServerOptions options, OscHandlers handlers)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(handlers))) {}

// Stops first, so the thread is gone before Impl and its socket are destroyed.
OscServer::~OscServer() { Stop(); }

bool OscServer::Start(std::string* error) {
    Impl& m = *impl_;
    boost::system::error_code ec;
    const net::ip::address address = net::ip::make_address(m.options.address, ec);
    if (ec) {
        *error = "--osc: \"" + m.options.address + "\" is no IP address";
        return false;
    }
    const udp::endpoint at(address, m.options.port);
    m.socket.open(at.protocol(), ec);
    // An unspecified IPv6 address (::) is made dual-stack, so IPv4 senders reach it as well.
    if (!ec && address.is_v6() && address.is_unspecified()) m.socket.set_option(net::ip::v6_only(false), ec);
    if (!ec) m.socket.bind(at, ec);
    if (ec) {
        *error = "OSC cannot listen on " + m.options.address + ":" + std::to_string(m.options.port) + ": " + ListenErrorText(ec);
        return false;
    }
    // The descriptions are asked for before the thread starts; their replies are posted to the
    // io_context and run once it does.
    for (size_t c = 0; c < m.units.size(); ++c) m.Describe(static_cast<int>(c));
    m.Receive();
    // The pending receive keeps run() from returning until Stop.
    m.thread = std::thread([&m] { m.ioc.run(); });
    return true;
}

void OscServer::Stop() {
    Impl& m = *impl_;
    // Not started, or already stopped: nothing to do, which also makes a second Stop harmless.
    if (!m.thread.joinable()) return;
    m.ioc.stop();
    m.thread.join();
    boost::system::error_code ec;
    // Closed only after the join, so no handler on the OSC thread can still be using the socket.
    m.socket.close(ec);
}

// Reads 0 when the socket is not bound.
uint16_t OscServer::Port() const {
    boost::system::error_code ec;
    const udp::endpoint e = impl_->socket.local_endpoint(ec);
    return ec ? 0 : e.port();
}

void OscServer::Publish(int channel, LiveKind kind, std::string message) {
    Impl& m = *impl_;
    // Checked on the caller's thread; this is safe because the unit list does not change after
    // construction.
    if (channel < 0 || static_cast<size_t>(channel) >= m.units.size()) return;
    net::post(m.ioc, [&m, channel, kind, message = std::move(message)] {
        if (kind == LiveKind::Meters) m.OnMeters(channel, message);
        else m.OnState(channel, message);
    });
}

bool OscServer::Subscribed() const { return impl_->subscribed; }

// Built on the OSC thread, because it reads the units' cache; the reply is called from that
// thread.
void OscServer::Query(const std::string& query, RemoteReply reply) {
    Impl& m = *impl_;
    net::post(m.ioc, [&m, query, reply] {
        // OSC_IP reports the configured listen address.
        reply({StatusOk, "application/json", m.QueryJson(query, m.options.address)});
    });
}
