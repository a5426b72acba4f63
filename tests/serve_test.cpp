// qiv72ctl serve as browsers and scripts meet it, against two qiv72sim
// units on pseudo-terminals at once: every endpoint, who may change what,
// live clients that share their edits and one that stops reading, and a
// unit whose port vanishes while the other goes on.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <qrcodegen.hpp>

#include "ctl/serve.h"
#include "ctl/serve_dnssd.h"
#include "ctl/serve_qr.h"
#include "tests/serve_client.h"
#include "tests/test_support.h"

#include <qrcodegen.hpp>

namespace {

using namespace serve_client;

// Fixture that runs qiv72sim units on links in a fresh temporary directory, starts a UnitServer on
// them, and talks to it over HTTP and live sockets; each test gets its own directory, simulators
// and server.
class ServeTest : public ::testing::Test {
protected:
    void SetUp() override {
        char t[] = "/tmp/qiv72serve_test.XXXXXX";
        // mkdtemp fills in the trailing XXXXXX in place, so the buffer must be a writable array
        // and not a string literal.
        dir_ = mkdtemp(t);
    }
    void TearDown() override {
        // The server is stopped and released before the simulators it is linked to are released.
        if (server_) server_->Stop();
        server_.reset();
        sims_.clear();
        std::error_code ec;
        // The directory is deleted only after a passing test; after a failure its state files and
        // simulator output are kept and the path is printed.
        if (!HasFailure()) std::filesystem::remove_all(dir_, ec);
        else std::fprintf(stderr, "kept %s\n", dir_.c_str());
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    // Starts one simulator with its link, state file and control file all named after `name` in
    // the test directory, and waits for the link to appear.
    ChildProcess& StartSim(const std::string& name, std::vector<std::string> extra) {
        std::vector<std::string> args = {QIV72SIM_PATH,  "--quiet", "--link", Path(name), "--state-file",
                                         Path(name + ".state"), "--control", Path(name + ".control")};
        args.insert(args.end(), extra.begin(), extra.end());
        // Simulators are held by unique_ptr, so the reference returned below stays valid when
        // later StartSim calls make the vector reallocate.
        sims_.push_back(std::make_unique<ChildProcess>(args, Path(name + ".out"), Path(name + ".err")));
        // EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(Path(name)); }, CeilingMs));
        return *sims_.back();
    }
    // Reads one key from the simulator's state file; an empty string means the key is absent.
    std::string State(const std::string& name, const std::string& key) const {
        const auto lines = NameValueLines(ReadText(Path(name + ".state")));
        const auto it = lines.find(key);
        return it == lines.end() ? "" : it->second;
    }
    // The unit's own front panel changes a setting.
    void TurnKnob(const std::string& name, const std::string& line) {
        // The line is written to a side file and then renamed over the control file, so the
        // simulator never reads a half-written line.
        const std::string part = Path(name + ".control.part");
        std::ofstream(part) << line << "\n";
        std::filesystem::rename(part, Path(name + ".control"));
    }

    // Two units: "Rack A" (Dual Mono) and "Booth" (Stereo).
    void StartServer(std::vector<std::string> simA = {}, std::vector<std::string> simB = {}, int stallMs = 5000,
                     const std::string& tlsCert = "", const std::string& tlsKey = "") {
        // The function flags are put first, so the caller's extra flags come after them on the
        // command line.
        simA.insert(simA.begin(), {"--function", "dual-mono"});
        simB.insert(simB.begin(), {"--function", "stereo", "--seed", "2"});
        StartSim("a", simA);
        StartSim("b", simB);
        ServeOptions o;
        o.runLink = SerialLinkRunner();
    o.runLink = SerialLinkRunner();
        o.units = {{1, "Rack A", Path("a")}, {2, "Booth", Path("b")}};
        o.server.port = 0;
        o.server.tokens = {Control, View};
        o.server.stallMs = stallMs;
        o.server.tlsCertFile = tlsCert;
        o.server.tlsKeyFile = tlsKey;
        server_ = std::make_unique<UnitServer>(o);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
        // With TLS, Get speaks plain HTTP and would get no answer, so the readiness wait is left
        // to the TLS test, which waits over HTTPS itself.
        if (!tlsCert.empty()) return;
        // Waits until both units are online and every memory has a nonempty name, so tests that
        // compare memory names or settings read a fully loaded unit.
        ASSERT_TRUE(WaitFor(
            [&] {
                const Json units = Get("/api/units").json();
                if (!units.is_array() || units.size() != 2) return false;
                for (const Json& u : units) {
                    if (u["online"] != true) return false;
                    for (const Json& m : u["memories"])
                        if (m["name"] == "") return false;
                }
                return true;
            },
            CeilingMs));
    }

    // Every request goes on its own connection, carries the control token unless one is given, and
    // returns status 0 when no reply came.
    Reply Request(http::verb method, const std::string& target, const std::string& token = Control,
                  std::string body = "", const std::string& origin = "") {
        return HttpRequest(server_->Port(), method, target, token, std::move(body), origin);
    }
    Reply Get(const std::string& target, const std::string& token = Control) {
        return Request(http::verb::get, target, token);
    }
    Reply Post(const std::string& target, const std::string& body = "{}", const std::string& token = Control) {
        return Request(http::verb::post, target, token, body);
    }
    Reply Patch(const std::string& target, const std::string& body, const std::string& token = Control) {
        return Request(http::verb::patch, target, token, body);
    }
    // The live socket takes its token in the query string, as LiveClient sends no Authorization
    // header.
    std::string Live(int unit, const std::string& token = Control) const {
        return "/api/units/" + std::to_string(unit) + "/live?token=" + token;
    }

    // Temporary directory holding every link, state, control and output file of the test.
    std::string dir_;
    std::vector<std::unique_ptr<ChildProcess>> sims_;
    std::unique_ptr<UnitServer> server_;
};

// Runs both simulators at four times normal speed so the many round trips in this test finish
// sooner.
TEST_F(ServeTest, EveryEndpointOnTwoUnits) {
    StartServer({"--speed", "4"}, {"--speed", "4"});
    Json units = Get("/api/units").json();
    EXPECT_EQ(units[0]["number"], 1);
    EXPECT_EQ(units[0]["name"], "Rack A");
    EXPECT_EQ(units[0]["port"], Path("a"));
    EXPECT_EQ(units[0]["function"], "Dual Mono");
    // Dual Mono lists 16 memories and Stereo 6, so the memory count depends on the unit's
    // function.
    EXPECT_EQ(units[0]["memories"].size(), 16u);
    // Memories are numbered from 1, so index 1 is Memory 2.
    EXPECT_EQ(units[0]["memories"][1]["name"], State("a", "Memory 2"));
    EXPECT_EQ(units[1]["function"], "Stereo");
    EXPECT_EQ(units[1]["memories"].size(), 6u);
    // Another port chosen by the program's user: the list names it.
    server_->SetUnitPort(1, "COM9");
    EXPECT_TRUE(WaitFor([&] { return Get("/api/units").json()[1]["port"] == "COM9"; }, CeilingMs));

    // Settings by number or name; selections by label, switches true/false.
    Json settings = Get("/api/units/1/settings").json();
    EXPECT_EQ(settings["Input Select Left"], "Line");
    EXPECT_TRUE(settings["Phase Invert Right"].is_boolean());
    // Units are found by name as well as number; "rack%20a" decodes to "rack a" and still matches
    // "Rack A".
    EXPECT_EQ(Get("/api/units/rack%20a/settings").json(), settings);
    Json described = Get("/api/units/Booth/settings?describe=1").json();
    EXPECT_EQ(described["Dither"]["kind"], "selection");
    EXPECT_TRUE(described["Dither"]["labels"].is_array());
    EXPECT_TRUE(described["Dither"].contains("value"));
    EXPECT_EQ(described["Dither"]["section"], "Output");
    EXPECT_EQ(described["Expander Ratio"]["section"], "Expander");
    EXPECT_EQ(Get("/api/units/3/settings").status, 404);
    EXPECT_EQ(Get("/api/units/Nowhere/settings").status, 404);
    EXPECT_EQ(Request(http::verb::delete_, "/api/units/1/settings").status, 405);

    // A change is refused whole when any part of it is wrong.
    const std::string lowCut = State("a", "Low Cut Frequency Left");
    // The first setting is valid and the second is not; the check at the end of this block proves
    // nothing of the request was applied.
    Reply r = Patch("/api/units/1/settings", R"({"Low Cut Frequency Left": 120, "Dither": "tape"})");
    EXPECT_EQ(r.status, 400);
    EXPECT_TRUE(Has(r.body, "Dither takes")) << r.body;
    // A misspelled name is answered with the nearest real setting name.
    r = Patch("/api/units/1/settings", R"({"Low Cut Frequncy Left": 120})");
    EXPECT_EQ(r.status, 400);
    EXPECT_TRUE(Has(r.body, "closest: Low Cut Frequency Left")) << r.body;
    EXPECT_EQ(Patch("/api/units/1/settings", R"({"Delay Time Left": 9999})").status, 400);
    // Unparsable JSON is also a 400, not a server error.
    EXPECT_EQ(Patch("/api/units/1/settings", "[1,2").status, 400);
    EXPECT_EQ(State("a", "Low Cut Frequency Left"), lowCut);
    // Setting names and selection labels match regardless of case; the state file then holds the
    // label's index (Mic is 1) and the switch as 1.
    r = Patch("/api/units/1/settings",
              R"({"Low Cut Frequency Left": 120, "input select left": "mic", "Phase Invert Right": true})");
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["settings"]["Input Select Left"], "Mic");
    EXPECT_EQ(State("a", "Low Cut Frequency Left"), "120");
    EXPECT_EQ(State("a", "Input Select Left"), "1");
    EXPECT_EQ(State("a", "Phase Invert Right"), "1");

    // Undo, redo and A/B of that unit alone.
    r = Post("/api/units/1/undo");
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.json()["canRedo"], true);
    EXPECT_TRUE(WaitFor([&] { return State("a", "Low Cut Frequency Left") == lowCut; }, CeilingMs));
    EXPECT_EQ(Post("/api/units/1/redo").status, 200);
    EXPECT_TRUE(WaitFor([&] { return State("a", "Low Cut Frequency Left") == "120"; }, CeilingMs));
    // Unit 2 has had no edits, so there is nothing to undo and the server answers 409 Conflict.
    EXPECT_EQ(Post("/api/units/2/undo").status, 409);
    // Each compare call flips between A and B, so two calls return to A.
    EXPECT_EQ(Post("/api/units/1/compare").json()["compare"], "B");
    EXPECT_EQ(Post("/api/units/1/compare").json()["compare"], "A");

    // Memories: stored under a name the unit can show, recalled.
    EXPECT_EQ(Post("/api/units/1/store", R"({"memory": 3, "name": "a@b"})").status, 400);
    EXPECT_EQ(Post("/api/units/1/store", R"({"memory": 17, "name": "x"})").status, 400);
    r = Post("/api/units/1/store", R"({"memory": 3, "name": "served"})");
    ASSERT_EQ(r.status, 200) << r.body;
    // The stored name comes back in capitals, as the unit holds it.
    EXPECT_EQ(r.json()["name"], "SERVED");
    EXPECT_EQ(State("a", "Memory 3"), "SERVED");
    EXPECT_EQ(Post("/api/units/Rack%20A/recall", R"({"memory": 3})").status, 200);
    EXPECT_EQ(State("a", "Current Memory"), "3");

    // The setup as a file, and one loaded as put loads it.
    r = Get("/api/units/1/setup");
    ASSERT_EQ(r.status, 200);
    // rfind with a start of 0 only matches at the beginning, so this checks that the file starts
    // with the header line.
    EXPECT_EQ(r.body.rfind("QIV-72 Dual Mono Configuration\n", 0), 0u);
    EXPECT_TRUE(Has(r.body, "\nLow Cut Frequency Left=120.000000\n")) << r.body;
    std::string file = r.body;
    // 33 is the length of "Low Cut Frequency Left=120.000000": 22 for the name, 1 for '=', 10 for
    // the value.
    file.replace(file.find("Low Cut Frequency Left=120.000000"), 33, "Low Cut Frequency Left=90");
    r = Request(http::verb::put, "/api/units/1/setup", Control, file);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(State("a", "Low Cut Frequency Left"), "90");
    r = Request(http::verb::put, "/api/units/1/setup", Control, "QIV-72 Dual Mono Configuration\nDither=tape\n");
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.json()["problems"][0]["line"], 2);
    // A Dual Mono setup file is refused by the Stereo unit.
    EXPECT_EQ(Request(http::verb::put, "/api/units/Booth/setup", Control, file).status, 400);

    // Boot: the other unit goes on meanwhile; the live meters then carry
    // the Analyser's bands.
    EXPECT_EQ(Post("/api/units/2/boot", R"({"function": "radio"})").status, 400);
    r = Post("/api/units/2/boot", R"({"function": "analyser"})");
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(Get("/api/units").json()[1]["function"], "Analyser");
    EXPECT_EQ(Get("/api/units").json()[0]["function"], "Dual Mono");
    LiveClient live;
    ASSERT_TRUE(live.Open(server_->Port(), Live(2)));
    std::optional<Json> snapshot = live.Read();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ((*snapshot)["type"], "snapshot");
    EXPECT_EQ((*snapshot)["function"], "Analyser");
    // Until skips other message types and meters without bands until an Analyser meters message
    // arrives.
    std::optional<Json> meters = live.Until("meters", [](const Json& m) { return m.contains("bands"); });
    ASSERT_TRUE(meters);
    EXPECT_GE((*meters)["bands"].size(), 10u);
}

TEST_F(ServeTest, TokensOriginsAndTheViewToken) {
    StartServer({"--speed", "4"}, {"--speed", "4"});
    EXPECT_EQ(Get("/api/units", "").status, 401);
    EXPECT_EQ(Get("/api/units", "wrong-token-0123456789").status, 401);
    EXPECT_EQ(Get("/api/units/1/settings", View).status, 200);
    // /api/access reports which role the presented token grants.
    EXPECT_EQ(Get("/api/access", View).json()["role"], "view");
    EXPECT_EQ(Get("/api/access").json()["role"], "control");
    EXPECT_EQ(Get("/api/access", "").status, 401);
    // Every endpoint that changes a unit refuses the view token with 403, even with a well-formed
    // body.
    for (const auto& [method, target] : std::vector<std::pair<http::verb, std::string>>{
             {http::verb::patch, "/api/units/1/settings"},
             {http::verb::put, "/api/units/1/setup"},
             {http::verb::post, "/api/units/1/store"},
             {http::verb::post, "/api/units/1/recall"},
             {http::verb::post, "/api/units/1/boot"},
             {http::verb::post, "/api/units/1/undo"},
             {http::verb::post, "/api/units/1/redo"},
             {http::verb::post, "/api/units/1/compare"}})
        EXPECT_EQ(Request(method, target, View, "{}").status, 403) << target;
    // An Origin matching the server's own address is accepted, while a foreign Origin is refused
    // with 403 even with the control token.
    const std::string host = "http://127.0.0.1:" + std::to_string(server_->Port());
    EXPECT_EQ(Request(http::verb::patch, "/api/units/1/settings", Control, R"({"Dither": "#1"})", "http://evil.example")
                  .status,
              403);
    EXPECT_EQ(Request(http::verb::patch, "/api/units/1/settings", Control, R"({"Dither": "#1"})", host).status, 200);

    LiveClient none, foreign, viewer;
    // A live socket without a token, or with a foreign Origin, fails at the handshake.
    EXPECT_FALSE(none.Open(server_->Port(), "/api/units/1/live"));
    EXPECT_FALSE(foreign.Open(server_->Port(), Live(1), "http://evil.example"));
    ASSERT_TRUE(viewer.Open(server_->Port(), Live(1, View), host));
    // The first message is the snapshot; it is read so Until below starts after it.
    ASSERT_TRUE(viewer.Read());
    // An edit from a view client comes back as an error message with status 403, and Dither keeps
    // the #1 set earlier in this test.
    viewer.Send(R"({"set": {"Dither": "#0"}, "id": 7})");
    std::optional<Json> refused = viewer.Until("error", [](const Json&) { return true; });
    ASSERT_TRUE(refused);
    EXPECT_EQ((*refused)["status"], 403);
    EXPECT_EQ(State("a", "Dither"), "1");
}

TEST_F(ServeTest, LiveClientsShareEditsWithinAFrameAndOneThatStopsReadingIsDropped) {
    // stallMs of 1000 lets the server drop a client that stops reading after one second rather
    // than the default five.
    StartServer({}, {}, 1000);
    LiveClient a, b, sleeper;
    ASSERT_TRUE(a.Open(server_->Port(), Live(1)));
    ASSERT_TRUE(b.Open(server_->Port(), Live(1)));
    // The sleeper's 4096-byte receive buffer fills soon, as it never reads, so the server's sends
    // to it back up.
    ASSERT_TRUE(sleeper.Open(server_->Port(), Live(1), "", 4096));
    std::optional<Json> first = b.Read();
    ASSERT_TRUE(first);
    ASSERT_EQ((*first)["type"], "snapshot");
    EXPECT_EQ((*first)["name"], "Rack A");
    EXPECT_EQ((*first)["online"], true);
    EXPECT_TRUE((*first)["settings"].contains("Low Cut Frequency Left"));
    // Consumes A's snapshot so the following Until calls start with changes.
    ASSERT_TRUE(a.Read());
    // The unit's own front panel reaches every client.
    TurnKnob("a", "Delay Time Left=42");
    // Both clients must see the front-panel change; value() with default 0.0 keeps messages
    // without that key from matching.
    for (LiveClient* c : {&a, &b})
        EXPECT_TRUE(c->Until("state", [](const Json& m) {
            return m.contains("settings") && m["settings"].value("Delay Time Left", 0.0) == 42.0;
        }));

    // A's edit reaches B within the frame in which the unit's thread took
    // it: before the meters of any later frame.
    a.Send(R"({"set": {"Low Cut Frequency Left": 150}, "id": "e1"})");
    // Every meters message read on the way to the state is counted; with meters frames 7 and 8 and
    // a state in frame 8 the test passes, but a meters frame 9 read first would fail it.
    uint64_t newestMeters = 0;
    std::optional<Json> seen = b.Until("state", [&](const Json& m) {
        return m.contains("settings") && m["settings"].contains("Low Cut Frequency Left");
    }, nullptr, &newestMeters);
    ASSERT_TRUE(seen);
    EXPECT_EQ((*seen)["settings"]["Low Cut Frequency Left"], 150);
    EXPECT_LE(newestMeters, (*seen)["frame"].get<uint64_t>());
    std::optional<Json> done = a.Until("done", [](const Json& m) { return m["id"] == "e1"; });
    ASSERT_TRUE(done);
    // The acknowledgement carries the same frame number as the state broadcast, which ties the
    // edit to the frame the unit's thread took it in.
    EXPECT_EQ((*done)["frame"], (*seen)["frame"]);
    // B drags; A sees each step; the release makes it one step to undo.
    for (int v : {100, 110, 120}) b.Send(R"({"set": {"Low Cut Frequency Left": )" + std::to_string(v) + R"(}, "drag": true})");
    b.Send(R"({"release": true})");
    EXPECT_TRUE(a.Until("state", [](const Json& m) {
        return m.contains("settings") && m["settings"].value("Low Cut Frequency Left", 0) == 120;
    }));
    EXPECT_TRUE(WaitFor([&] { return State("a", "Low Cut Frequency Left") == "120"; }, CeilingMs));
    // Undo returns to 150, the value before the whole drag, not to 110, showing the drag was
    // recorded once.
    ASSERT_EQ(Post("/api/units/1/undo").status, 200);
    EXPECT_TRUE(a.Until("state", [](const Json& m) {
        return m.contains("settings") && m["settings"].value("Low Cut Frequency Left", 0) == 150;
    }));

    // The sleeper never reads: it is dropped, and A's meters go on.
    EXPECT_TRUE(WaitFor(
        [&] {
            a.Read();
            b.Read();
            return server_->ClientCount() == 2;
        },
        CeilingMs * 3))
        << server_->ClientCount();
    std::optional<Json> m1 = a.Until("meters", [](const Json&) { return true; });
    std::optional<Json> m2 = a.Until("meters", [](const Json&) { return true; });
    ASSERT_TRUE(m1 && m2);
    // Later meters carry a higher frame, so meters go on after the drop.
    EXPECT_GT((*m2)["frame"].get<uint64_t>(), (*m1)["frame"].get<uint64_t>());
}

TEST_F(ServeTest, OneUnitsPortVanishesAndReturnsWhileTheOtherGoesOn) {
    StartServer();
    ChildProcess& simA = *sims_[0];
    LiveClient a, b;
    ASSERT_TRUE(a.Open(server_->Port(), Live(1)));
    ASSERT_TRUE(b.Open(server_->Port(), Live(2)));
    ASSERT_TRUE(a.Read());
    ASSERT_TRUE(b.Read());
    // The test expects this signal to take unit A's link away, and SIGRTMIN + 1 later to bring it
    // back.
    simA.Signal(SIGRTMIN);
    ASSERT_TRUE(a.Until("state", [](const Json& m) { return m.value("online", true) == false; }));
    // Offline, an edit waits for the unit and is named as not taken yet.
    Reply r = Patch("/api/units/1/settings", R"({"Delay Time Left": 33})");
    // An edit to an offline unit waits and then answers 504 naming the setting, and the test later
    // expects it to reach the unit once the link returns.
    EXPECT_EQ(r.status, 504);
    EXPECT_TRUE(Has(r.body, "Delay Time Left")) << r.body;
    EXPECT_EQ(Get("/api/units").json()[0]["online"], false);
    // Recall on an offline unit is refused with 503.
    EXPECT_EQ(Post("/api/units/1/recall", R"({"memory": 2})").status, 503);
    // Meanwhile the other unit's meters keep coming, frame after frame.
    std::optional<Json> before = b.Until("meters", [](const Json&) { return true; });
    ASSERT_TRUE(before);
    simA.Signal(SIGRTMIN + 1);
    ASSERT_TRUE(a.Until("state", [](const Json& m) { return m.value("online", false) == true; }));
    std::optional<Json> after = b.Until("meters", [](const Json&) { return true; });
    ASSERT_TRUE(after);
    // B's meters frames keep rising across A's outage and return.
    EXPECT_GT((*after)["frame"].get<uint64_t>(), (*before)["frame"].get<uint64_t>());
    EXPECT_TRUE(WaitFor([&] { return State("a", "Delay Time Left") == "33"; }, CeilingMs));
    EXPECT_EQ(Get("/api/units/2/settings").status, 200);
}

// With a certificate the same API and live socket over TLS, and nothing
// in plain text.
TEST_F(ServeTest, TlsCarriesTheApiAndTheLiveSocket) {
    ChildProcess openssl({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                          "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-keyout",
                          Path("key.pem"), "-out", Path("cert.pem")},
                         Path("openssl.out"), Path("openssl.err"));
    ASSERT_EQ(openssl.Wait(CeilingMs), 0) << ReadText(Path("openssl.err"));
    StartServer({"--speed", "4"}, {"--speed", "4"}, 5000, Path("cert.pem"), Path("key.pem"));
    // HttpRequest returns status 0 when no response was read; a plain HTTP request to the TLS port
    // gets none.
    EXPECT_EQ(Get("/api/units").status, 0);  // plain HTTP gets no answer

    net::io_context ioc;
    net::ssl::context tls(net::ssl::context::tls_client);
    // Peer verification is off because the certificate is self-signed.
    tls.set_verify_mode(net::ssl::verify_none);
    // Opens a new TLS connection for each request. Given a cookie pointer it sends no bearer
    // header, so only the query token authenticates, and it returns the Set-Cookie header.
    auto https = [&](const std::string& target, std::string* cookie = nullptr) {
        beast::ssl_stream<beast::tcp_stream> stream(ioc, tls);
        beast::get_lowest_layer(stream).connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), server_->Port()));
        stream.handshake(net::ssl::stream_base::client);
        http::request<http::string_body> req{http::verb::get, target, 11};
        req.set(http::field::host, "127.0.0.1");
        if (cookie == nullptr) req.set(http::field::authorization, std::string("Bearer ") + Control);
        http::write(stream, req);
        beast::flat_buffer buffer;
        http::response<http::string_body> res;
        http::read(stream, buffer, res);
        if (cookie != nullptr) *cookie = std::string(res[http::field::set_cookie]);
        return std::make_pair(static_cast<int>(res.result_int()), res.body());
    };
    EXPECT_TRUE(WaitFor([&] { return Json::parse(https("/api/units").second, nullptr, false)[0]["online"] == true; },
                        CeilingMs));
    std::string cookie;
    // A token in the page URL is answered with a 303 redirect that sets a cookie, and over TLS the
    // cookie must be marked Secure.
    EXPECT_EQ(https(std::string("/?token=") + Control, &cookie).first, 303);
    EXPECT_TRUE(Has(cookie, "; Secure")) << cookie;

    websocket::stream<beast::ssl_stream<beast::tcp_stream>> wss(ioc, tls);
    beast::get_lowest_layer(wss).connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), server_->Port()));
    // The TLS handshake must complete before the WebSocket handshake runs over it.
    wss.next_layer().handshake(net::ssl::stream_base::client);
    wss.handshake("127.0.0.1", Live(1));
    beast::flat_buffer b;
    wss.read(b);
    EXPECT_EQ(Json::parse(beast::buffers_to_string(b.data()))["type"], "snapshot");
    // The buffer is emptied after the snapshot.
    b.consume(b.size());
    wss.write(net::buffer(std::string(R"({"set": {"Dither": "#2"}, "id": 1})")));
    EXPECT_TRUE(WaitFor([&] { return State("a", "Dither") == "2"; }, CeilingMs));
}

TEST_F(ServeTest, TheCommandPrintsItsUrlAndEndsOnCtrlC) {
    StartSim("a", {"--speed", "4"});
    std::ofstream(Path("token")) << Control << "\n";
    std::ofstream(Path("view")) << View << "\n";
    // Runs the real command with port 0, so the system picks the port and the test learns it only
    // from the printed URL.
    ChildProcess serve({QIV72CTL_PATH, "serve", "--unit", "Rack A=" + Path("a"), "--listen", "127.0.0.1:0",
                        "--token-file", Path("token"), "--view-token-file", Path("view")},
                       Path("serve.out"), Path("serve.err"));
    std::string url;
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::string out = ReadText(Path("serve.out"));
            // True only once a whole first line has been written, so a partly written URL is never
            // parsed.
            url = out.substr(0, out.find('\n'));
            return out.find('\n') != std::string::npos;
        },
        CeilingMs));
    const std::string prefix = "http://127.0.0.1:", suffix = std::string("/?token=") + Control;
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
    ASSERT_EQ(url.substr(url.size() - suffix.size()), suffix) << url;
    const int port = std::stoi(url.substr(prefix.size()));
    net::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), static_cast<uint16_t>(port)));
    http::request<http::string_body> req{http::verb::get, "/api/units", 11};
    req.set(http::field::host, "127.0.0.1");
    req.set(http::field::authorization, std::string("Bearer ") + Control);
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(stream, buffer, res);
    EXPECT_EQ(res.result_int(), 200u);
    EXPECT_EQ(Json::parse(res.body())[0]["name"], "Rack A");
    serve.Signal(SIGINT);
    // 130 is 128 plus SIGINT's number 2, the usual exit status of a command ended by Ctrl-C.
    EXPECT_EQ(serve.Wait(CeilingMs), 130);
    EXPECT_TRUE(Has(ReadText(Path("serve.err")), "unit 1 \"Rack A\" on " + Path("a")));
}

}  // namespace

namespace {

// The terminal's picture holds the code's modules, two rows to a line,
// inside a light margin.
TEST(ServeQrCode, TheHalfBlocksHoldEveryModule) {
    const std::string url = "http://192.168.1.20:8072/?token=Zk3w0dq8Yb1mT7vXc2LpN9aR4sUe6HjK";
    // Encodes the URL at the lowest error-correction level, which the test expects TerminalQrCode
    // to use as well.
    const qrcodegen::QrCode qr = qrcodegen::QrCode::encodeText(url.c_str(), qrcodegen::QrCode::Ecc::LOW);
    const std::string picture = TerminalQrCode(url);
    std::vector<std::vector<bool>> rows;  // dark modules as drawn, margin included
    size_t at = 0;
    // Each printed line carries two module rows, upper and lower halves.
    while (at < picture.size()) {
        const size_t end = picture.find('\n', at);
        std::string line = picture.substr(at, end - at);
        at = end + 1;
        // Drops the escape sequence before the first 'm' and the one from the last ESC, leaving
        // only the drawn characters.
        line = line.substr(line.find('m') + 1);
        line = line.substr(0, line.rfind("\x1b"));
        std::vector<bool> top, bottom;
        for (size_t i = 0; i < line.size();) {
            // 0xE2 is the first byte of the UTF-8 encoding of the three block characters (U+2580,
            // U+2584, U+2588), each three bytes long; anything else is a one-byte space.
            const bool block = static_cast<unsigned char>(line[i]) == 0xE2;
            const std::string c = line.substr(i, block ? 3 : 1);
            i += c.size();
            // A full block darkens both halves, an upper half block only the top row, and a lower
            // half block only the bottom row.
            top.push_back(c == "\u2588" || c == "\u2580");
            bottom.push_back(c == "\u2588" || c == "\u2584");
        }
        rows.push_back(top);
        rows.push_back(bottom);
    }
    // The margin is two light modules on each side.
    const int margin = 2, size = qr.getSize();
    // At least the code plus margins; an odd total leaves one extra light half row at the end.
    ASSERT_GE(static_cast<int>(rows.size()), size + 2 * margin);
    for (int y = -margin; y < size + margin; ++y) {
        ASSERT_EQ(static_cast<int>(rows[y + margin].size()), size + 2 * margin);
        for (int x = -margin; x < size + margin; ++x) {
            const bool dark = x >= 0 && y >= 0 && x < size && y < size && qr.getModule(x, y);
            EXPECT_EQ(rows[y + margin][x + margin], dark) << x << "," << y;
        }
    }
    // 8000 characters are more than any QR code holds, so no picture is drawn.
    EXPECT_EQ(TerminalQrCode(std::string(8000, 'x')), "");
}

}  // namespace

namespace {

TEST(ServeDnsSd, NamesFitAndOnlyANetworkAddressIsAnnounced) {
    EXPECT_EQ(DnsSdServiceName("Rack A"), "QIV-72 Rack A");
    // 63 bytes at most, never half a character.
    const std::string longName = DnsSdServiceName(std::string(54, 'x') + "\u00e9\u00e9\u00e9");
    // "QIV-72 " is 7 bytes and the x's 54, making 61; one two-byte é reaches 63 and a second would
    // make 65, so the name is cut before it.
    EXPECT_EQ(longName, "QIV-72 " + std::string(54, 'x') + "\u00e9");
    // Any 127.x.x.x address and ::1 are loopback, while wildcard and network addresses are
    // announced.
    for (const char* local : {"127.0.0.1", "127.1.2.3", "::1"}) EXPECT_FALSE(ListensBeyondLoopback(local)) << local;
    for (const char* network : {"0.0.0.0", "::", "192.168.1.20", "fd00::2"}) EXPECT_TRUE(ListensBeyondLoopback(network)) << network;
}

}  // namespace
