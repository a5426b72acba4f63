// The units over Open Sound Control (UDP), on one Asio thread of its own.
// Like the web server it knows no unit's session: what a message asks goes
// to the same handlers the HTTP API and the live WebSocket use (so the
// same validation, user-change rule and hold apply), and what a unit has
// to say comes in through Publish, as the live clients get it. Its
// picture of each unit's settings is the API's own description of them.
//
// OSC has no authentication: it listens where it is told (127.0.0.1 unless
// an address is given) and takes messages only from the allowed networks.
//
// Threads: Start, Stop and the destructor belong to the thread that made
// it; Publish, Subscribed and Query may be called from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "remote/http_server.h"
#include "remote/osc_address.h"

struct OscServedUnit {
    int number = 0;
    std::string name;
};

struct OscServerOptions {
    std::string address = "127.0.0.1";
    uint16_t port = 0;
    std::vector<OscAllowedNet> allow;  // every sender when empty
    // A subscription not renewed within this ends.
    int subscriptionMs = 10000;
    // In channel order: the unit of channel 0 first.
    std::vector<OscServedUnit> units;
};

struct OscHandlers {
    // As the HTTP API's handler, with the control role.
    std::function<void(const RemoteRequest& request, RemoteReply reply)> api;
    // A live client's message ({"set": ...}) to a unit's channel; the reply
    // comes only for a refusal.
    std::function<void(int channel, const std::string& message, RemoteReply reply)> live;
};

class OscServer {
public:
    OscServer(OscServerOptions options, OscHandlers handlers);
    ~OscServer();
    OscServer(const OscServer&) = delete;
    OscServer& operator=(const OscServer&) = delete;

    // Binds and starts the thread; false with the reason.
    bool Start(std::string* error);
    void Stop();
    uint16_t Port() const;

    // What a unit's live clients are told (the state and meter messages of
    // the live WebSocket).
    void Publish(int channel, LiveKind kind, std::string message);
    // Whether anyone is subscribed: meters are only worth building then.
    bool Subscribed() const;
    // The OSCQuery description of the address space (GET /osc), or with
    // HOST_INFO in the query the server's OSC port and transport.
    void Query(const std::string& query, RemoteReply reply);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
