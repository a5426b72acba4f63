// Units served to every client on the network through the web remote's
// server: the HTTP API and the live WebSocket of each unit. Each unit has a
// thread of its own (remote/unit_host.h) that owns its session; the
// server's thread only hands requests over and passes the unit's news on.
// How a unit's port is reached is the program's business: it hands over
// the link that runs on the unit's thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "remote/http_server.h"
#include "remote/osc_server.h"
#include "remote/serve_api.h"
#include "remote/unit_host.h"

// Runs the link to `unit` on the calling thread (the unit's) until `poll`
// returns true, as UnitLinkRunner does.
using ServedLinkRunner = std::function<void(const ServedUnit& unit, UnitSession& session, const UnitPoll& poll)>;

struct ServeOptions {
    std::vector<ServedUnit> units;
    RemoteServerOptions server;
    ServedLinkRunner runLink;
    // Instead of runLink: the one unit's session belongs to the program's
    // own thread, which runs its link and calls Poll (UnitHost's hosted
    // form); `wake` asks that thread, from any other, to call Poll soon.
    UnitSession* hostedSession = nullptr;
    std::function<void()> wake;
    // OSC on UDP besides the web remote, when `osc` is set.
    bool osc = false;
    OscServerOptions oscServer;
};

class UnitServer {
public:
    explicit UnitServer(ServeOptions options);
    ~UnitServer();
    UnitServer(const UnitServer&) = delete;
    UnitServer& operator=(const UnitServer&) = delete;

    // Listens and starts every unit's thread; false with the reason.
    bool Start(std::string* error);
    // `graceMs` as RemoteServer::Stop takes it.
    void Stop(int graceMs = -1);
    uint16_t Port() const;
    int ClientCount() const;
    // The OSC port really bound; 0 without OSC.
    uint16_t OscPort() const;
    // Any thread: unit `index` (0, 1, ...) is reached on `port` from now
    // on (the window program's user chose another); the unit's list and
    // its live clients say so.
    void SetUnitPort(size_t index, const std::string& port);

    // A hosted session's thread: after every frame it handled (`frame`),
    // when woken, and now and then between. True when client tasks ran
    // (the program shows what they changed).
    bool Poll(bool frame);
    // A request waits for the unit: Poll until it ends, frames or not.
    bool Waiting() const;

    struct Unit;

private:
    void Api(const RemoteRequest& request, RemoteReply reply);
    void LiveMessage(int channel, AccessRole role, const std::string& message, RemoteReply reply);
    void Observe(Unit& unit, UnitSession& session, bool frame);
    bool StartOsc(std::string* error);

    ServeOptions options_;
    // Before the units: their threads publish to it until they end.
    std::unique_ptr<RemoteServer> server_;
    std::unique_ptr<OscServer> osc_;
    std::vector<std::unique_ptr<Unit>> units_;
};

// The host's name for a URL of a server listening on `address`: the
// address itself, or, for one that stands for all of them ("0.0.0.0",
// "::"), the address this machine reaches the network from, found without
// sending anything; IPv6 in brackets.
std::string UrlHost(const std::string& address);
