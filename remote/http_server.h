// The web remote's HTTP and WebSocket server (Boost.Beast on one Asio
// thread of its own). It knows tokens, limits and clients, not units: what
// a request asks of a unit goes to the handlers the program hands over, and
// what a unit has to say comes in through Publish from the unit's own
// thread. The server thread never touches a unit's session.
//
// Threads: Start, Stop and the destructor belong to the thread that made
// the server; Publish and ClientCount may be called from any thread; the
// handlers run on the server thread and may reply later, from any thread,
// through the reply function they are given (it posts to the server).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "remote/access.h"

struct RemoteRequest {
    AccessRole role = AccessRole::None;
    std::string method;  // "GET", "PATCH", ...
    std::string path;    // "/api/units/1/settings", without the query
    std::string query;   // "describe=1", without the '?'
    std::string body;
};

struct RemoteResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
};

using RemoteReply = std::function<void(RemoteResponse)>;

// A page or file built into the program.
struct RemoteAsset {
    std::string path;  // "/", "/app.js"
    std::string contentType;
    std::string body;
};

struct RemoteHandlers {
    // Every /api/ request but the live sockets; answered through `reply`,
    // once, now or later.
    std::function<void(const RemoteRequest& request, RemoteReply reply)> api;
    // A live socket asks for `path` ("/api/units/1/live"): the channel its
    // updates come on (a unit's number, from 0), or false when there is no
    // such unit.
    std::function<bool(const std::string& path, int* channel)> openLive;
    // The first message of a live client (the snapshot), asked for on the
    // server thread at the moment the client joins its channel: whatever
    // is published after that reaches the client, whatever was published
    // before is in the snapshot.
    std::function<std::string(int channel)> snapshot;
    // A text message a live client sent; what `reply` gets goes to that
    // client alone.
    std::function<void(int channel, AccessRole role, const std::string& message, RemoteReply reply)> liveMessage;
};

struct RemoteServerOptions {
    std::string address = "127.0.0.1";
    uint16_t port = 8072;
    AccessTokens tokens;
    int maxClients = 32;
    // Limits of one request.
    size_t maxBodyBytes = 256 * 1024;
    size_t maxHeaderBytes = 8 * 1024;
    int idleSeconds = 60;
    // Messages waiting for one live client before it counts as not
    // reading and is closed.
    size_t maxQueuedMessages = 64;
    // A live client that has not taken a message for this long (its
    // buffers full) counts as not reading either, however few wait.
    int stallMs = 5000;
    // The system's send buffer of a live client's socket: what a client
    // that stops reading can hold of the server's memory before it stalls.
    int sendBufferBytes = 64 * 1024;
    // TLS: a PEM certificate chain and its key; plain HTTP when empty.
    std::string tlsCertFile, tlsKeyFile;
    std::vector<RemoteAsset> assets;  // served to everyone; "/" is the login page without a token
    std::string loginPage;            // served at "/" to a browser without a token
};

// Who sends what on a live socket: a state message is kept until sent;
// of the meter messages only the newest waits, older ones are dropped for
// a client that reads slower than the unit sends.
enum class LiveKind { State, Meters };

class RemoteServer {
public:
    RemoteServer(RemoteServerOptions options, RemoteHandlers handlers);
    ~RemoteServer();
    RemoteServer(const RemoteServer&) = delete;
    RemoteServer& operator=(const RemoteServer&) = delete;

    // Binds and starts the server thread; false with the reason (an address
    // in use, one that is not this machine's).
    bool Start(std::string* error);
    // Closes every client's connection and ends the thread: live clients
    // have `graceMs` (a second when negative) to answer the close before
    // they are dropped.
    void Stop(int graceMs = -1);
    // The port really bound (when 0 was asked for).
    uint16_t Port() const;

    void Publish(int channel, LiveKind kind, std::string message);
    int ClientCount() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Whether this build can speak HTTPS and WSS (the Windows build has no
// TLS library).
bool RemoteServerSpeaksTls();

// The text of an HTTP status for error bodies: {"error": "..."}.
std::string ErrorBody(const std::string& message);
