// `qiv72ctl serve`: one process owns the link to each unit and serves every
// client on the network through the web remote's server: the HTTP API and
// the live WebSocket of each unit. Each unit has a thread of its own
// (remote/unit_host.h) that owns its session; the server's thread only
// hands requests over and passes the unit's news on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ctl/ctl_options.h"
#include "ctl/serve_api.h"
#include "remote/http_server.h"

struct ServeOptions {
    std::vector<ServedUnit> units;
    RemoteServerOptions server;
    // Silence after which a unit's port is opened afresh.
    int silenceMs = DefaultTimeoutMs;
};

class UnitServer {
public:
    explicit UnitServer(ServeOptions options);
    ~UnitServer();
    UnitServer(const UnitServer&) = delete;
    UnitServer& operator=(const UnitServer&) = delete;

    // Listens and starts every unit's thread; false with the reason.
    bool Start(std::string* error);
    void Stop();
    uint16_t Port() const;
    int ClientCount() const;

    struct Unit;

private:
    void Api(const RemoteRequest& request, RemoteReply reply);
    void LiveMessage(int channel, AccessRole role, const std::string& message, RemoteReply reply);
    void Observe(Unit& unit, UnitSession& session, bool frame);

    ServeOptions options_;
    // Before the units: their threads publish to it until they end.
    std::unique_ptr<RemoteServer> server_;
    std::vector<std::unique_ptr<Unit>> units_;
};

// The command: serves until Ctrl+C (or SIGTERM, SIGHUP).
int RunServe(const CtlOptions& options);
