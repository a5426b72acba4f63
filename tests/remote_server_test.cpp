// The web remote's server as a browser or a script meets it, over real
// sockets on 127.0.0.1: who gets in, what the limits refuse, and live
// clients that read, that stop reading, and that are told the server ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <boost/asio.hpp>
#include <boost/beast.hpp>

#include "remote/http_server.h"
#include "tests/test_support.h"

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

// CeilingMs bounds how long a test waits for the throttle's penalty to pass.
constexpr char Control[] = "control-token-0123456789";
constexpr char View[] = "view-token-0123456789abc";
constexpr int CeilingMs = 10000;

// What the tests check of a response; location and cookie stay empty when the header is absent.
struct Reply {
    int status = 0;
    std::string body;
    std::string location, cookie;
};

class RemoteServerTest : public ::testing::Test {
protected:
    // Port 0 lets the system choose a free port, read back through Port(); maxBodyBytes of 1024 is
    // what turns the 2048-byte body below into a 413, and maxQueued caps the messages waiting for
    // each live client.
    void StartServer(int maxClients = 32, size_t maxQueued = 64) {
        RemoteServerOptions o;
        o.port = 0;
        o.tokens = {Control, View};
        o.maxClients = maxClients;
        o.maxQueuedMessages = maxQueued;
        o.maxBodyBytes = 1024;
        o.loginPage = "<!doctype html><title>QIV-72 login</title>";
        o.assets = {{"/", "text/html", "<!doctype html><title>QIV-72</title>"}};
        RemoteHandlers h;
        // Records the role and body, then answers from a detached thread, so the server must
        // accept a reply after the handler has returned.
        h.api = [this](const RemoteRequest& r, RemoteReply reply) {
            lastRole = r.role;
            lastBody = r.body;
            // Answered later, from another thread, as a unit does.
            std::thread([reply, r] { reply({200, "application/json", "{\"path\":\"" + r.path + "\"}"}); }).detach();
        };
        // Only /api/units/1/live opens, as channel 0; any other path refuses the live connection.
        h.openLive = [](const std::string& path, int* channel) {
            if (path != "/api/units/1/live") return false;
            *channel = 0;
            return true;
        };
        h.snapshot = [](int) { return std::string("{\"snapshot\":true}"); };
        // Records the role and echoes the message back to the same client.
        h.liveMessage = [this](int, AccessRole role, const std::string& message, RemoteReply reply) {
            liveRole = role;
            reply({200, "", "echo " + message});
        };
        server = std::make_unique<RemoteServer>(o, h);
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
    }

    // One connection per request, as HTTP/1.1, with Host set to the server's own address so that
    // the Origin rule has something to compare with; a read error is kept in ec rather than
    // thrown.
    Reply Request(http::verb method, const std::string& target, const std::string& authorization = "",
                  const std::string& origin = "", std::string body = "") {
        net::io_context ioc;
        beast::tcp_stream stream(ioc);
        stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), server->Port()));
        http::request<http::string_body> req{method, target, 11};
        req.set(http::field::host, Host());
        if (!authorization.empty()) req.set(http::field::authorization, authorization);
        if (!origin.empty()) req.set(http::field::origin, origin);
        req.body() = std::move(body);
        req.prepare_payload();
        http::write(stream, req);
        beast::flat_buffer buffer;
        http::response<http::string_body> res;
        beast::error_code ec;
        http::read(stream, buffer, res, ec);
        return {static_cast<int>(res.result_int()), res.body(), std::string(res[http::field::location]),
                std::string(res[http::field::set_cookie])};
    }
    std::string Host() const { return "127.0.0.1:" + std::to_string(server->Port()); }

    // A live client; false when the handshake was refused.
    bool Open(websocket::stream<tcp::socket>& ws, const std::string& target, const std::string& origin = "") {
        // The decorator adds an Origin to the handshake request only when one is given, so a live
        // client without one counts as a script.
        ws.next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), server->Port()));
        ws.set_option(websocket::stream_base::decorator([origin](websocket::request_type& r) {
            if (!origin.empty()) r.set(http::field::origin, origin);
        }));
        beast::error_code ec;
        ws.handshake(Host(), target, ec);
        return !ec;
    }
    // Blocks until one whole message arrives and throws on an error.
    static std::string ReadText(websocket::stream<tcp::socket>& ws) {
        beast::flat_buffer b;
        ws.read(b);
        return beast::buffers_to_string(b.data());
    }

    std::unique_ptr<RemoteServer> server;
    // Atomic because the handlers write them on the server's threads while the test reads them.
    std::atomic<AccessRole> lastRole{AccessRole::None}, liveRole{AccessRole::None};
    std::string lastBody;
};

// An unauthenticated "/" gets the login page and the API gets 401; View may read, but its PATCH
// gets 403 while Control's PATCH reaches the handler with its body.
TEST_F(RemoteServerTest, TokensRolesCookieAndOrigin) {
    StartServer();
    EXPECT_EQ(Request(http::verb::get, "/").body, "<!doctype html><title>QIV-72 login</title>");
    EXPECT_EQ(Request(http::verb::get, "/api/units").status, 401);
    Reply r = Request(http::verb::get, "/api/units", std::string("Bearer ") + Control);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "{\"path\":\"/api/units\"}");
    EXPECT_EQ(lastRole, AccessRole::Control);
    EXPECT_EQ(Request(http::verb::get, "/api/units", std::string("Bearer ") + View).status, 200);
    EXPECT_EQ(lastRole, AccessRole::View);
    EXPECT_EQ(Request(http::verb::patch, "/api/units/1/settings", std::string("Bearer ") + View, "", "{}").status, 403);
    EXPECT_EQ(Request(http::verb::patch, "/api/units/1/settings", std::string("Bearer ") + Control, "", "{\"a\":1}").status, 200);
    EXPECT_EQ(lastBody, "{\"a\":1}");

    // A bookmark's URL logs in once and leaves the token out of the address.
    r = Request(http::verb::get, std::string("/?token=") + Control);
    // The token in the query is answered with 303 to "/" and a cookie that carries it.
    EXPECT_EQ(r.status, 303);
    EXPECT_EQ(r.location, "/");
    EXPECT_NE(r.cookie.find(std::string("qiv72_token=") + Control), std::string::npos);
    EXPECT_NE(r.cookie.find("HttpOnly"), std::string::npos);

    // A page of another site may not change anything, even with the token.
    EXPECT_EQ(Request(http::verb::patch, "/api/units/1/settings", std::string("Bearer ") + Control,
                      "http://evil.example", "{}").status, 403);
    // An Origin equal to the server's Host is allowed the same change.
    EXPECT_EQ(Request(http::verb::patch, "/api/units/1/settings", std::string("Bearer ") + Control,
                      "http://" + Host(), "{}").status, 200);
    EXPECT_EQ(Request(http::verb::post, "/api/x", std::string("Bearer ") + Control, "", std::string(2048, 'x')).status,
              413);
}

TEST_F(RemoteServerTest, AGuesserIsSlowedDownAndTheRightTokenStillWorksLater) {
    StartServer();
    for (int i = 0; i < TokenThrottle::FreeFailures; ++i)
        EXPECT_EQ(Request(http::verb::get, "/api/units", "Bearer wrong-token-" + std::to_string(i)).status, 401);
    EXPECT_EQ(Request(http::verb::get, "/api/units", std::string("Bearer ") + Control).status, 429);
    EXPECT_TRUE(WaitFor([&] { return Request(http::verb::get, "/api/units", std::string("Bearer ") + Control).status == 200; },
                        CeilingMs));
}

// A queue of 8 messages per client; a handshake with no token, or with another site's Origin, is
// refused, and every accepted client first gets the snapshot.
TEST_F(RemoteServerTest, LiveClientsGetTheSnapshotThenNewsAndASlowOneIsDropped) {
    StartServer(32, 8);
    net::io_context ioc;
    websocket::stream<tcp::socket> refused(ioc), foreign(ioc), reader(ioc), sleeper(ioc);
    EXPECT_FALSE(Open(refused, "/api/units/1/live"));
    EXPECT_FALSE(Open(foreign, std::string("/api/units/1/live?token=") + Control, "http://evil.example"));
    ASSERT_TRUE(Open(reader, std::string("/api/units/1/live?token=") + View));
    ASSERT_TRUE(Open(sleeper, std::string("/api/units/1/live?token=") + Control));
    EXPECT_EQ(ReadText(reader), "{\"snapshot\":true}");
    EXPECT_EQ(ReadText(sleeper), "{\"snapshot\":true}");
    reader.write(net::buffer(std::string("hello")));
    EXPECT_EQ(ReadText(reader), "echo hello");
    EXPECT_EQ(liveRole, AccessRole::View);

    // State news arrive in order; of a burst of meters, the newest does.
    server->Publish(0, LiveKind::State, "state 1");
    for (int i = 0; i < 200; ++i) server->Publish(0, LiveKind::Meters, "meters " + std::to_string(i));
    server->Publish(0, LiveKind::State, "state 2");
    EXPECT_EQ(ReadText(reader), "state 1");
    std::string last;
    int meters = 0;
    while ((last = ReadText(reader)).rfind("meters", 0) == 0) ++meters;
    EXPECT_EQ(last, "state 2");
    EXPECT_LT(meters, 200);

    // The sleeper never reads: large state news pile up for it until it is
    // closed, while the reader keeps getting every one.
    // (The sockets' buffers take some megabytes first.)
    const std::string big(256 * 1024, 's');
    // Each message is 256 KiB, so 400 of them are about 100 MiB, enough to fill the socket buffers
    // before the queue of 8 overflows; the loop stops as soon as the count of clients drops.
    constexpr int MostMessages = 400;
    int sent = 0;
    for (; sent < MostMessages && server->ClientCount() == 2; ++sent) {
        server->Publish(0, LiveKind::State, big);
        ASSERT_EQ(ReadText(reader).size(), big.size()) << sent;
    }
    EXPECT_EQ(server->ClientCount(), 1) << "the sleeper was not dropped after " << sent << " messages";
    server->Publish(0, LiveKind::State, "after");
    EXPECT_EQ(ReadText(reader), "after");
}

// With room for two clients, the third handshake is refused.
TEST_F(RemoteServerTest, AFullServerTurnsNewcomersAwayAndStopSaysGoodbyeToEveryone) {
    StartServer(2);
    net::io_context ioc;
    websocket::stream<tcp::socket> a(ioc), b(ioc), c(ioc);
    ASSERT_TRUE(Open(a, std::string("/api/units/1/live?token=") + Control));
    ASSERT_TRUE(Open(b, std::string("/api/units/1/live?token=") + Control));
    ReadText(a);
    ReadText(b);
    EXPECT_FALSE(Open(c, std::string("/api/units/1/live?token=") + Control));
    // Both read, as browsers do, so they answer the close at once.
    beast::error_code ecA, ecB;
    // Each client blocks in read so that it answers the server's close, and the joins wait for
    // both reads to end after Stop; both must end with closed, and the close code going_away.
    std::thread readers([&] {
        beast::flat_buffer buffer;
        a.read(buffer, ecA);
    });
    std::thread second([&] {
        beast::flat_buffer buffer;
        b.read(buffer, ecB);
    });
    server->Stop();
    readers.join();
    second.join();
    EXPECT_EQ(ecA, websocket::error::closed) << ecA.message();
    EXPECT_EQ(ecB, websocket::error::closed) << ecB.message();
    EXPECT_EQ(a.reason().code, websocket::close_code::going_away);
}

}  // namespace
