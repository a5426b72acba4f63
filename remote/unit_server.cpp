/*
 * Serves each unit's HTTP API, its live WebSocket messages and, optionally, OSC, through one
 * UnitHost per unit. On the server's thread a handler only parses the path and picks the unit. The
 * rest is posted as a task to the unit's thread, which reads the session, applies edits and either
 * answers or registers a wait whose callback answers later. After every poll the unit's thread
 * observes the session: it ends an idle drag, publishes state changes together with a fresh
 * snapshot for new live clients, and on frames publishes the meters. The snapshot is passed
 * between the two threads under the unit's mutex.
 */
#include "remote/unit_server.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include <boost/asio.hpp>
#include <nlohmann/json.hpp>

#include "link/edit_history.h"
#include "link/unit_memories.h"
#include "link/unit_session.h"
#include "model/param_tables.h"
#include "remote/panel_view.h"
#include "setup/setup_text.h"

namespace {

// How long a request may wait for the unit: values get a base and a few
// frames each (sent one per answer, again after a differing report, with
// room for frames spoilt on the line); a store or recall is answered every
// third frame, the memory names walk through 16 frames; a boot includes
// the unit's silence while it restarts.
constexpr int ValueTimeoutBaseMs = 5000;
constexpr int ValueTimeoutEachMs = 320;
constexpr int RequestTimeoutMs = 5000;
constexpr int NameTimeoutMs = 4000;
constexpr int BootTimeoutMs = 15000;
// Frames, and time, after the last value went out in which the unit may
// still report it: after both a differing value counts as not taken. The
// time keeps frames that waited in the port while the unit's thread was
// held up (a busy computer), read in a burst and sent before the answer,
// from counting as the unit's report.
constexpr uint64_t SettleFrames = 6;
constexpr int64_t SettleMs = 250;
// A drag whose client went quiet (a lost release, a closed tab) ends after
// this, so that undo is not held up by it.
constexpr int64_t DragIdleMs = 2000;
constexpr int StatusOk = 200, StatusBadRequest = 400, StatusNotFound = 404, StatusNotAllowed = 405,
              StatusConflict = 409, StatusUnavailable = 503, StatusTimeout = 504;
constexpr char JsonType[] = "application/json";
// Addresses kept for documentation, which a connected UDP socket only
// routes towards (nothing is sent): its own address is then the one that
// reaches the network.
constexpr char ProbeV4[] = "192.0.2.1", ProbeV6[] = "2001:db8::1";
constexpr unsigned short DiscardPort = 9;

using Json = nlohmann::ordered_json;

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A setting counts as still on its way while any of the three send flags is set, and ConfirmValues
// then treats it as not yet taken.
bool Flagged(const ParamDesc& p) { return (p.flags & (SendPending | JustSent | Resend)) != 0; }

// What a client or a file sent need not be UTF-8: such bytes are replaced.
std::string Dumped(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

RemoteResponse JsonReply(int status, std::string body) { return {status, JsonType, std::move(body)}; }
RemoteResponse ErrorReply(int status, const std::string& why) { return {status, JsonType, ErrorBody(why)}; }

// Copies record and value in the same order, as ApplyClientEdits takes them.
std::vector<ClientEdit> EditsOf(const std::vector<SettingChange>& changes) {
    std::vector<ClientEdit> edits;
    for (const SettingChange& c : changes) edits.push_back({c.record, c.value});
    return edits;
}

}  // namespace

// One served unit: its host, plus what the unit's thread keeps between polls for live clients,
// meters and drags.
struct UnitServer::Unit {
    ServedUnit info;  // as given: its number and name for the server's thread
    // This is the unit's index in units_, used to look it up from live handlers and as the publish
    // channel.
    int channel = 0;
    std::unique_ptr<UnitHost> host;
    // The unit's thread only.
    ServedUnit served;  // as it is now: the port may change
    // It is set by SetUnitPort's task and consumed by the next Observe, which sends the port once.
    bool portChanged = false;
    // Holds what live clients were last told; LiveChangesJson and SnapshotJson both update it.
    LiveShadow shadow{};
    std::vector<MeterReading> meters;
    // -1 matches no function, so the first frame builds the meter list.
    int metersFunction = -1;
    bool dragOpen = false;
    // The time of the last drag message, in NowMs's steady milliseconds, checked against
    // DragIdleMs in Observe.
    int64_t lastDragMs = 0;
    // The server's thread reads it for new live clients; the unit's thread
    // writes it when something changed.
    std::mutex mutex;
    std::string snapshot;
    PanelTables panel;  // for the web app's panel view

    // Does nothing when no drag is open, so every request can call it before its own edits.
    void EndDrag(UnitSession& session) {
        if (!dragOpen) return;
        EndClientDrag(session);
        dragOpen = false;
    }
};

std::string UrlHost(const std::string& address) {
    namespace net = boost::asio;
    boost::system::error_code ec;
    const net::ip::address a = net::ip::make_address(address, ec);
    std::string host = address;
    if (!ec && a.is_unspecified()) {
        net::io_context ioc;
        net::ip::udp::socket s(ioc);
        const net::ip::udp::endpoint probe(net::ip::make_address(a.is_v6() ? ProbeV6 : ProbeV4, ec), DiscardPort);
        s.open(probe.protocol(), ec);
        if (!ec) s.connect(probe, ec);
        const net::ip::address local = ec ? net::ip::address() : s.local_endpoint(ec).address();
        // An error at any step, or a local address that is still unspecified, falls back to
        // loopback of the same family.
        host = ec || local.is_unspecified() ? (a.is_v6() ? "::1" : "127.0.0.1") : local.to_string();
    }
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}


UnitServer::UnitServer(ServeOptions options) : options_(std::move(options)) {}

UnitServer::~UnitServer() { Stop(); }

// The order matters: every unit gets its first snapshot, then the server starts, then OSC, and
// only then the hosts. This means no unit's thread reaches Observe, which publishes through
// server_, before the server exists.
bool UnitServer::Start(std::string* error) {
    RemoteHandlers h;
    h.api = [this](const RemoteRequest& r, RemoteReply reply) { Api(r, std::move(reply)); };
    // The unit is resolved by number or name against the units as given, and only the "live"
    // resource opens a channel.
    h.openLive = [this](const std::string& path, int* channel) {
        ApiPath p;
        std::vector<ServedUnit> infos;
        for (const auto& u : units_) infos.push_back(u->info);
        if (!ParseApiPath(path, &p) || p.list || p.resource != "live") return false;
        *channel = FindServedUnit(infos, p.unit);
        return *channel >= 0;
    };
    // The channel came from openLive, so it indexes units_.
    h.snapshot = [this](int channel) {
        Unit& u = *units_.at(static_cast<size_t>(channel));
        std::lock_guard<std::mutex> lock(u.mutex);
        return u.snapshot;
    };
    h.liveMessage = [this](int channel, AccessRole role, const std::string& m, RemoteReply reply) {
        LiveMessage(channel, role, m, std::move(reply));
    };
    for (size_t i = 0; i < options_.units.size(); ++i) {
        auto u = std::make_unique<Unit>();
        u->info = options_.units[i];
        u->served = u->info;
        u->channel = static_cast<int>(i);
        Unit* unit = u.get();
        // This is a reference to a member of options_, so the runner's capture lives as long as
        // the server.
        const ServedLinkRunner& runLink = options_.runLink;
        auto observe = [this, unit](UnitSession& s, bool frame) { Observe(*unit, s, frame); };
        // With a hosted session the host has no thread of its own; UnitServer::Poll drives the
        // first unit's host.
        if (options_.hostedSession != nullptr)
            u->host = std::make_unique<UnitHost>(*options_.hostedSession, observe, options_.wake);
        else
            u->host = std::make_unique<UnitHost>(
                [unit, &runLink](UnitSession& s, const UnitPoll& poll) { runLink(unit->info, s, poll); }, observe);
        UnitSession& first = u->host->SessionBeforeStart();
        // Built at frame 0, so a live client that connects before the first poll still gets a
        // snapshot.
        u->snapshot = SnapshotJson(u->info, first, &u->shadow, 0);
        units_.push_back(std::move(u));
    }
    server_ = std::make_unique<RemoteServer>(options_.server, std::move(h));
    if (!server_->Start(error)) return false;
    // When OSC fails to start, the HTTP server is stopped again and no host is ever started.
    if (options_.osc && !StartOsc(error)) {
        server_->Stop();
        return false;
    }
    for (auto& u : units_) u->host->Start();
    return true;
}

// OSC reaches the units through the same handlers as the HTTP API and the
// live WebSocket, and hears what their live clients hear.
bool UnitServer::StartOsc(std::string* error) {
    OscServerOptions o = options_.oscServer;
    // The unit list is replaced by the served units' numbers and names.
    o.units.clear();
    for (const auto& u : units_) o.units.push_back({u->info.number, u->info.name});
    OscHandlers h;
    h.api = [this](const RemoteRequest& r, RemoteReply reply) { Api(r, std::move(reply)); };
    h.live = [this](int channel, const std::string& m, RemoteReply reply) {
        // OSC messages always act with the control role.
        LiveMessage(channel, AccessRole::Control, m, std::move(reply));
    };
    osc_ = std::make_unique<OscServer>(std::move(o), std::move(h));
    return osc_->Start(error);
}

void UnitServer::Stop(int graceMs) {
    // The server first: no request reaches a unit that has stopped; then
    // the units, whose last answers go nowhere.
    if (server_) server_->Stop(graceMs);
    if (osc_) osc_->Stop();
    for (auto& u : units_) u->host->Stop();
}

// True when this poll ran at least one posted task; false when there is no hosted session or no
// unit.
bool UnitServer::Poll(bool frame) {
    if (options_.hostedSession == nullptr || units_.empty()) return false;
    UnitHost& host = *units_.front()->host;
    const uint64_t before = host.TasksRun();
    host.Poll(frame);
    return host.TasksRun() != before;
}

bool UnitServer::Waiting() const {
    return options_.hostedSession != nullptr && !units_.empty() && units_.front()->host->Waiting();
}

uint16_t UnitServer::Port() const { return server_ ? server_->Port() : 0; }
int UnitServer::ClientCount() const { return server_ ? server_->ClientCount() : 0; }
uint16_t UnitServer::OscPort() const { return osc_ ? osc_->Port() : 0; }

void UnitServer::SetUnitPort(size_t index, const std::string& port) {
    if (index >= units_.size()) return;
    Unit& u = *units_[index];
    // The task captures the unit by reference; units_ keeps it alive. Comparing on the unit's
    // thread means setting the same port again sends nothing.
    u.host->Post([&u, port](UnitSession&) {
        if (u.served.port == port) return;
        u.served.port = port;
        u.portChanged = true;
    });
}

void UnitServer::Observe(Unit& u, UnitSession& s, bool frame) {
    const int64_t now = NowMs();
    // For example, with the last drag message at t=10000 ms, a poll at 12001 ms ends the drag.
    if (u.dragOpen && now - u.lastDragMs > DragIdleMs) u.EndDrag(s);
    u.panel.Note(s.tables, s.link.deviceFunction);
    // Empty when nothing changed since the shadow. When the function changed, it is a whole new
    // snapshot.
    const std::string change = LiveChangesJson(u.served, s, &u.shadow, u.host->Frames());
    std::string port;
    if (u.portChanged) {
        u.portChanged = false;
        port = "{\"type\":\"state\",\"frame\":" + std::to_string(u.host->Frames()) +
               ",\"port\":" + JsonString(u.served.port) + "}";
    }
    if (!change.empty() || !port.empty()) {
        // The snapshot is rebuilt only when something went out. It is built after LiveChangesJson,
        // so a client that joins now starts from what the others were just told.
        std::string snapshot = SnapshotJson(u.served, s, &u.shadow, u.host->Frames());
        {
            std::lock_guard<std::mutex> lock(u.mutex);
            u.snapshot = std::move(snapshot);
        }
        if (!change.empty()) {
            if (osc_) osc_->Publish(u.channel, LiveKind::State, change);
            server_->Publish(u.channel, LiveKind::State, change);
        }
        // OSC has no address for the port.
        if (!port.empty()) server_->Publish(u.channel, LiveKind::State, std::move(port));
    }
    // Meters go out only after a valid frame, never on the idle polls in between.
    if (!frame) return;
    // The meter list is rebuilt only when the unit's function changes.
    if (u.metersFunction != s.link.deviceFunction) {
        u.meters = MetersOf(s.tables, s.link.deviceFunction);
        u.metersFunction = s.link.deviceFunction;
    }
    const bool osc = osc_ && osc_->Subscribed();
    // When neither a WebSocket client nor an OSC subscriber listens, the meters JSON is not built.
    if (server_->ClientCount() == 0 && !osc) return;
    std::string meters = MetersJson(u.meters, s, u.host->Frames());
    if (osc) osc_->Publish(u.channel, LiveKind::Meters, meters);
    server_->Publish(u.channel, LiveKind::Meters, std::move(meters));
}

namespace {

// Waits until the unit reports every value, or until nothing is left to
// send and some value still differs a few frames on; answers with the
// values or names those the unit did not take.
void ConfirmValues(UnitHost& host, UnitSession& session, std::vector<SettingChange> changes, RemoteReply reply) {
    // The function at the start of the wait. If the unit changes function, the wait ends and the
    // answer is 409.
    const int function = session.link.deviceFunction;
    struct Settling {
        int64_t frame = -1;  // none yet
        int64_t ms = 0;
    };
    // The check lambda cannot change its captures, so the settling state it keeps across polls
    // lives behind a shared pointer.
    auto settledAt = std::make_shared<Settling>();
    // For example, three settings give 5000 + 3 × 320 = 5960 ms.
    const int timeoutMs = ValueTimeoutBaseMs + ValueTimeoutEachMs * static_cast<int>(changes.size());
    host.Await(
        [&host, function, changes, settledAt](UnitSession& s) {
            if (s.link.deviceFunction != function) return true;
            bool all = true, pending = false;
            for (const SettingChange& c : changes) {
                pending = pending || Flagged(*c.record);
                // `all` holds only when every record is unflagged and equal to the value that went
                // to the unit.
                all = all && !Flagged(*c.record) && c.record->value == c.value;
            }
            if (all) return true;
            // While anything may still be on its way, or the unit is offline, settling starts
            // over.
            if (pending || s.link.transmitCount != 0 || s.link.takeOverFrames != 0 || s.link.online == 0) {
                settledAt->frame = -1;
                return false;
            }
            if (settledAt->frame < 0) *settledAt = {static_cast<int64_t>(host.Frames()), NowMs()};
            // Both limits must pass. For example, settling that began at frame 100 at t=1000 ms
            // decides at frame 106 at the earliest, and only once t is at least 1250 ms.
            return host.Frames() - static_cast<uint64_t>(settledAt->frame) >= SettleFrames &&
                   NowMs() - settledAt->ms >= SettleMs;
        },
        timeoutMs,
        [function, changes, reply](UnitSession& s, bool) {
            // The `held` flag is ignored: on a timeout the same comparison of values decides the
            // answer.
            if (s.link.deviceFunction != function)
                return reply(ErrorReply(StatusConflict, "the unit changed its function meanwhile"));
            Json notTaken = Json::array();
            std::string names, settings;
            for (const SettingChange& c : changes) {
                // Every change is reported with the value the record holds now, including the ones
                // that were not taken.
                settings += (settings.empty() ? "" : ",") + JsonString(c.record->name) + ":" + SettingJson(*c.record);
                if (Flagged(*c.record) || c.record->value != c.value) {
                    notTaken.push_back(c.record->name);
                    names += (names.empty() ? "" : ", ") + std::string(c.record->name);
                }
            }
            if (notTaken.empty()) return reply(JsonReply(StatusOk, "{\"settings\":{" + settings + "}}"));
            Json body;
            body["error"] = "the unit did not take: " + names +
                            (s.link.online ? "" : " (the unit is offline: the values go to it when it returns)");
            body["notTaken"] = notTaken;
            // Values that were not taken are answered with 504 and their names in "notTaken".
            reply(JsonReply(StatusTimeout, Dumped(body)));
        });
}

}  // namespace

void UnitServer::Api(const RemoteRequest& r, RemoteReply reply) {
    // What the token presented may do, so that a page offers no control
    // that would only be refused.
    if (r.path == "/api/access") {
        if (r.method != "GET") return reply(ErrorReply(StatusNotAllowed, "only GET here"));
        return reply(JsonReply(StatusOk, std::string("{\"role\":\"") +
                                             (r.role == AccessRole::Control ? "control" : "view") + "\"}"));
    }
    // The OSC address space for tools that browse it (OSCQuery).
    if (r.path == "/osc") {
        if (!osc_) return reply(ErrorReply(StatusNotFound, "OSC is not served (serve --osc ADDR:PORT)"));
        if (r.method != "GET") return reply(ErrorReply(StatusNotAllowed, "only GET here"));
        // The OSC server answers the query itself.
        return osc_->Query(r.query, std::move(reply));
    }
    ApiPath path;
    if (!ParseApiPath(r.path, &path)) return reply(ErrorReply(StatusNotFound, "not found"));
    if (path.list) {
        if (r.method != "GET") return reply(ErrorReply(StatusNotAllowed, "only GET here"));
        // Each unit's thread says how it is, so that the list shows what an
        // answer just told (a boot, a recall) and nothing older.
        struct Gathered {
            std::mutex mutex;
            std::vector<std::string> parts;
            size_t left;
        };
        auto gathered = std::make_shared<Gathered>();
        gathered->parts.resize(units_.size());
        gathered->left = units_.size();
        for (size_t i = 0; i < units_.size(); ++i) {
            Unit& u = *units_[i];
            u.host->Post([&u, i, gathered, reply](UnitSession& s) {
                std::lock_guard<std::mutex> lock(gathered->mutex);
                gathered->parts[i] = UnitJson(u.served, s);
                // Only the task that finishes last builds and sends the answer.
                if (--gathered->left > 0) return;
                std::string out = "[";
                // A comma goes before every part except the first, since out holds only "[" until
                // then; for example, parts A and B give "[A,B]".
                for (const std::string& part : gathered->parts) out += (out.size() > 1 ? "," : "") + part;
                reply(JsonReply(StatusOk, out + "]"));
            });
        }
        return;
    }
    std::vector<ServedUnit> infos;
    for (const auto& u : units_) infos.push_back(u->info);
    // Lookup is by the unit's number or name as given, not by its current port.
    const int index = FindServedUnit(infos, path.unit);
    if (index < 0) return reply(ErrorReply(StatusNotFound, "no unit \"" + path.unit + "\""));
    Unit& u = *units_[static_cast<size_t>(index)];
    UnitHost& host = *u.host;
    const std::string& res = path.resource;
    const std::string& m = r.method;
    // The panel view is served from this thread, without a task to the unit.
    if (res == "panel" || res == "panel.rgba") return ServePanel(u.panel, r, res, std::move(reply));
    const bool known = res == "settings" || res == "setup" || res == "store" || res == "recall" || res == "boot" ||
                       res == "undo" || res == "redo" || res == "compare";
    if (!known) return reply(ErrorReply(StatusNotFound, res == "live" ? "the live updates come on a WebSocket" : "not found"));
    // settings accepts GET and PATCH, setup accepts GET and PUT, and every other resource accepts
    // only POST.
    const bool allowed = res == "settings" ? (m == "GET" || m == "PATCH")
                         : res == "setup"  ? (m == "GET" || m == "PUT")
                                           : m == "POST";
    if (!allowed) return reply(ErrorReply(StatusNotAllowed, "not with " + m));
    // The flag is read here; the task carries only the flag, not the query.
    const bool describe = QueryFlag(r.query, "describe");
    // The body is copied into the task, while the unit and its host are taken by reference.
    host.Post([&u, &host, res, m, describe, body = r.body, reply](UnitSession& s) {
        const int function = s.link.deviceFunction;
        // Boot is the one request allowed before the unit's function is known.
        if (function == FunctionNone && res != "boot")
            return reply(ErrorReply(StatusUnavailable, "the unit has not been heard yet"));
        std::string error;
        if (res == "settings" && m == "GET") return reply(JsonReply(StatusOk, SettingsJson(s, describe)));
        if (res == "settings") {
            std::vector<SettingChange> changes;
            if (!ReadSettingsBody(s, body, &changes, &error)) return reply(ErrorReply(StatusBadRequest, error));
            // Closing an open drag first keeps it a step of its own before this dialog step.
            u.EndDrag(s);
            ApplyClientEdits(s, EditsOf(changes), EditHold::Dialog);
            // The answer waits until the unit reports the values or settles without them.
            return ConfirmValues(host, s, std::move(changes), reply);
        }
        if (res == "setup" && m == "GET")
            return reply({StatusOk, "text/plain; charset=utf-8", FormatSetupText(s.tables, function, "")});
        if (res == "setup") {
            // A refused text loads nothing and changes nothing.
            if (std::string refused = SetupRefusalJson(body, function); !refused.empty())
                return reply(JsonReply(StatusBadRequest, std::move(refused)));
            u.EndDrag(s);
            ParamDesc* table = TableByNumber(s.tables, function);
            const int count = TableRecordCount(function);
            // The records the text names are found before it is loaded; only those with a command
            // to the unit are confirmed below.
            const std::vector<const ParamDesc*> named = SetupEntriesNamed(s, body, table, count);
            LoadSetupText(s, body, table, count);
            std::vector<SettingChange> changes;
            for (const ParamDesc* p : named) {
                if (FindParamCommand(function, p->id) == nullptr) continue;
                ParamDesc* record = const_cast<ParamDesc*>(p);
                // A value on its way goes out as the encoder sends it, so that
                // the unit's report of it counts as equal.
                if (record->flags & SendPending) record->value = WireValue(function, *record, record->value);
                // The expected value is the wire value, the form in which the unit will report it.
                changes.push_back({record, WireValue(function, *record, record->value)});
            }
            return ConfirmValues(host, s, std::move(changes), reply);
        }
        if (res == "undo" || res == "redo" || res == "compare") {
            u.EndDrag(s);
            // Compare always toggles; undo and redo answer 409 when there is no step to take.
            if (res == "compare") ToggleCompare(s, function);
            else if (!(res == "undo" ? UndoStep(s, function) : RedoStep(s, function)))
                return reply(ErrorReply(StatusConflict, "nothing to " + res));
            return reply(JsonReply(StatusOk, "{" + EditStateJson(s) + "}"));
        }
        if (res == "boot") {
            int target = FunctionNone;
            if (!ReadBootBody(body, &target, &error)) return reply(ErrorReply(StatusBadRequest, error));
            const std::string done = "{\"function\":" + JsonString(FunctionName(target)) + "}";
            // When the unit is already in the target function and online, the answer is success
            // with no boot.
            if (function == target && s.link.online) return reply(JsonReply(StatusOk, done));
            if (!s.link.online) return reply(ErrorReply(StatusUnavailable, "the unit is offline"));
            // The boot request is left in the session; the wait holds once the unit is online in
            // the target function with no take-over frames left.
            s.requests.bootRequest = BootCodeFor(target);
            return host.Await(
                [target](UnitSession& t) {
                    return t.link.deviceFunction == target && t.link.online && t.link.takeOverFrames == 0;
                },
                BootTimeoutMs, [reply, done, target](UnitSession&, bool held) {
                    reply(held ? JsonReply(StatusOk, done)
                               : ErrorReply(StatusTimeout, std::string("the unit did not boot into ") + FunctionName(target)));
                });
        }
        // Recall and store need the unit online; every earlier resource has already answered or
        // returned.
        if (!s.link.online) return reply(ErrorReply(StatusUnavailable, "the unit is offline"));
        if (res == "recall") {
            int memory = 0;
            if (!ReadRecallBody(s, body, &memory, &error)) return reply(ErrorReply(StatusBadRequest, error));
            s.requests.recallSlot = memory;
            return host.Await(
                [memory](UnitSession& t) {
                    // The wait holds once the request slot is back at 0 and the unit reports that
                    // memory as current.
                    return t.requests.recallSlot == 0 && t.link.currentMemory == memory && t.link.takeOverFrames == 0;
                },
                RequestTimeoutMs, [reply, memory](UnitSession&, bool held) {
                    reply(held ? JsonReply(StatusOk, "{\"currentMemory\":" + std::to_string(memory) + "}")
                               : ErrorReply(StatusTimeout, "the unit did not recall memory " + std::to_string(memory)));
                });
        }
        // Store: the request rides on the answers, then the unit reports
        // the name when its walk through the memories comes round.
        StoreRequest store;
        if (!ReadStoreBody(s, body, &store, &error)) return reply(ErrorReply(StatusBadRequest, error));
        s.requests.storeSlot = store.memory;
        std::memcpy(s.requests.storeName, store.storeName, sizeof store.storeName);
        // The name goes out in StoreNameChunks parts, counted down in the session.
        s.requests.storeNameChunksLeft = StoreNameChunks;
        // There are two waits in turn: first the store request and every name chunk must have
        // gone, then a nested wait up to NameTimeoutMs for the unit to report the name. Together
        // that is at most 9000 ms.
        host.Await([](UnitSession& t) { return t.requests.storeSlot == 0 && t.requests.storeNameChunksLeft == 0; },
                   RequestTimeoutMs, [&host, reply, store](UnitSession&, bool held) {
                       if (!held) return reply(ErrorReply(StatusTimeout, "the unit did not take the store"));
                       host.Await(
                           [store](UnitSession& t) {
                               // The report is compared with `store.name`, the text as the unit
                               // will report it.
                               return MemoryNameReported(t, store.memory) &&
                                      ReportedMemoryName(t, store.memory) == store.name;
                           },
                           NameTimeoutMs, [reply, store](UnitSession&, bool reported) {
                               const std::string m = std::to_string(store.memory);
                               reply(reported ? JsonReply(StatusOk, "{\"memory\":" + m + ",\"name\":" +
                                                                        JsonString(store.name) + "}")
                                              : ErrorReply(StatusTimeout,
                                                           "the unit did not report the stored name of memory " + m));
                           });
                   });
    });
}

void UnitServer::LiveMessage(int channel, AccessRole role, const std::string& message, RemoteReply reply) {
    // A view token gets an error message on the live channel; the 403 is inside the body, while
    // the reply's status is 200.
    if (role != AccessRole::Control) {
        reply({StatusOk, JsonType, "{\"type\":\"error\",\"status\":403,\"error\":\"this token may only view\"}"});
        return;
    }
    Unit& u = *units_.at(static_cast<size_t>(channel));
    u.host->Post([&u, message, reply](UnitSession& s) {
        LiveRequest request;
        std::string error;
        if (!ReadLiveMessage(s, message, &request, &error)) {
            // An id that was read before the error is still sent back.
            const std::string id = request.id.empty() ? "" : ",\"id\":" + request.id;
            return reply({StatusOk, JsonType,
                          "{\"type\":\"error\",\"status\":400" + id + ",\"error\":" + JsonString(error) + "}"});
        }
        if (request.kind == LiveRequest::Kind::Release) {
            u.EndDrag(s);
        } else if (request.drag) {
            // Drag edits join the open drag step. Refreshing lastDragMs restarts Observe's idle
            // check.
            ApplyClientEdits(s, EditsOf(request.changes), EditHold::Drag);
            u.dragOpen = true;
            u.lastDragMs = NowMs();
        } else {
            u.EndDrag(s);
            ApplyClientEdits(s, EditsOf(request.changes), EditHold::Dialog);
        }
        // A message without an id gets no answer when it succeeds.
        if (!request.id.empty())
            reply({StatusOk, JsonType,
                   "{\"type\":\"done\",\"id\":" + request.id + ",\"frame\":" + std::to_string(u.host->Frames()) + "}"});
    });
}
