// Ten scripted clients edit one unit at random over a faulty line
// (qiv72sim --corrupt 0.05 --noise 0.02, at twice the wire's pace) for QIV_SOAK_SECONDS (120 by
// default; `make soak-remote` runs an hour): half by PATCH, half on live
// sockets, each with settings of its own. At the end the unit holds the
// last value each setting was given (no edit lost), every PATCH was
// confirmed and every live edit acknowledged, and the memory the process
// holds is what it was a quarter of the way in.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's count of the bytes allocated and not yet freed (its
// header comes with clang only).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "setup/setting_values.h"
#include "ctl/serve.h"
#include "model/param_tables.h"
#include "tests/serve_client.h"
#include "tests/test_support.h"

namespace {

using namespace serve_client;
using Clock = std::chrono::steady_clock;

constexpr int Clients = 10;
constexpr int DefaultSoakSeconds = 120;
constexpr int SettleCeilingMs = 60000;
// How far apart one client's edits come, and how much the process's heap
// may grow from a quarter of the way in to the end.
constexpr int MinPauseMs = 100, MaxPauseMs = 600;
constexpr long long HeapGrowthLimit = 4 * 1024 * 1024;

long long HeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    return 0;
#endif
}

// A live client that keeps reading (as a browser does) while it edits.
class ReadingClient {
public:
    bool Open(uint16_t port, const std::string& target) {
        beast::error_code ec;
        ws_.next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
        if (!ec) ws_.handshake("127.0.0.1:" + std::to_string(port), target, ec);
        return !ec;
    }
    void Send(const std::string& text) { ws_.write(net::buffer(text)); }
    // Reads whatever comes for `ms`; false once the connection failed.
    bool Pump(int ms) {
        if (!reading_ && !failed_) ReadNext();
        ioc_.restart();
        ioc_.run_for(std::chrono::milliseconds(ms));
        return !failed_;
    }
    int Done() const { return done_; }
    int Errors() const { return errors_; }

private:
    void ReadNext() {
        reading_ = true;
        ws_.async_read(in_, [this](beast::error_code ec, size_t) {
            reading_ = false;
            if (ec) {
                failed_ = true;
                return;
            }
            const Json m = Json::parse(beast::buffers_to_string(in_.data()), nullptr, false);
            in_.consume(in_.size());
            if (m.is_object() && m["type"] == "done") ++done_;
            if (m.is_object() && m["type"] == "error") {
                ++errors_;
                std::printf("live error: %s\n", m.dump().c_str());
            }
            ReadNext();
        });
    }

    net::io_context ioc_;
    websocket::stream<tcp::socket> ws_{ioc_};
    beast::flat_buffer in_;
    bool reading_ = false, failed_ = false;
    int done_ = 0, errors_ = 0;
};

// A random value the setting takes, as JSON, and what the unit then holds.
Json RandomValue(const ParamDesc& p, std::mt19937& random, double* unitValue) {
    if (p.kind == ControlKind::Toggle) {
        const bool on = random() % 2 == 1;
        *unitValue = on ? 1.0 : 0.0;
        return on;
    }
    if (p.labels != nullptr) {
        const int label = static_cast<int>(random() % (static_cast<unsigned>(p.max) + 1));
        *unitValue = label;
        return "#" + std::to_string(label);
    }
    const long steps = std::lround((p.max - p.min) / p.step);
    const double scale = std::pow(10.0, p.decimals);
    const double v = std::min(p.max, std::round((p.min + p.step * static_cast<double>(random() % (steps + 1))) * scale) / scale);
    *unitValue = WireValue(FunctionDualMono, p, v);
    return v;
}

TEST(ServeSoak, TenClientsOverAFaultyLineLoseNoEdit) {
    const char* env = std::getenv("QIV_SOAK_SECONDS");
    const int seconds = env != nullptr && std::atoi(env) > 0 ? std::atoi(env) : DefaultSoakSeconds;
    char t[] = "/tmp/qiv72serve_soak.XXXXXX";
    const std::string dir = mkdtemp(t);
    const std::string link = dir + "/unit", state = dir + "/unit.state";
    ChildProcess sim({QIV72SIM_PATH, "--quiet", "--link", link, "--state-file", state, "--corrupt", "0.05", "--noise",
                      "0.02", "--seed", "11", "--speed", "2"},
                     dir + "/sim.out", dir + "/sim.err");
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(link); }, CeilingMs));
    ServeOptions o;
    o.runLink = SerialLinkRunner();
    o.units = {{1, "Soak", link}};
    o.server.port = 0;
    o.server.tokens = {Control, View};
    UnitServer server(o);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    const uint16_t port = server.Port();
    ASSERT_TRUE(WaitFor(
        [&] {
            const Json units = HttpRequest(port, http::verb::get, "/api/units", Control).json();
            return units.is_array() && units[0]["online"] == true;
        },
        CeilingMs));

    static ParamTables tables = StartTables();
    const std::vector<ParamDesc*> settings = UnitSettingsOf(tables, FunctionDualMono);
    std::mutex mutex;
    std::map<std::string, double> last;  // what each setting was last given
    std::atomic<int> edits{0}, confirmed{0}, notTaken{0}, liveSent{0}, liveDone{0}, liveErrors{0}, broken{0};
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    const auto quarter = Clock::now() + std::chrono::seconds(seconds) / 4;
    std::atomic<long long> heapAtQuarter{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < Clients; ++c) {
        clients.emplace_back([&, c] {
            std::mt19937 random(static_cast<unsigned>(c + 1));
            std::vector<const ParamDesc*> mine;
            for (size_t i = c; i < settings.size(); i += Clients) mine.push_back(settings[i]);
            const bool live = c % 2 == 1;
            ReadingClient ws;
            if (live && !ws.Open(port, "/api/units/1/live?token=" + std::string(Control))) {
                ++broken;
                return;
            }
            int sent = 0;
            while (Clock::now() < end) {
                const ParamDesc& p = *mine[random() % mine.size()];
                double unitValue = 0.0;
                const Json value = RandomValue(p, random, &unitValue);
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    last[p.name] = unitValue;
                }
                ++edits;
                const Json body = {{p.name, value}};
                if (live) {
                    ws.Send(Json{{"set", body}, {"id", ++sent}}.dump());
                    ++liveSent;
                } else {
                    const Reply r = HttpRequest(port, http::verb::patch, "/api/units/1/settings", Control, body.dump());
                    if (r.status == 200) ++confirmed;
                    else ++notTaken;
                }
                const int pause = MinPauseMs + static_cast<int>(random() % (MaxPauseMs - MinPauseMs));
                if (live) {
                    if (!ws.Pump(pause)) ++broken;
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
                }
                if (c == 0 && heapAtQuarter == 0 && Clock::now() >= quarter) heapAtQuarter = HeapBytes();
            }
            if (live) {
                // The last acknowledgements.
                for (int i = 0; i < 100 && ws.Done() + ws.Errors() < sent; ++i) ws.Pump(100);
                liveDone += ws.Done();
                liveErrors += ws.Errors();
            }
        });
    }
    for (std::thread& c : clients) c.join();
    const long long heapAtEnd = HeapBytes();

    auto differing = [&] {
        const auto lines = NameValueLines(ReadText(state));
        std::vector<std::string> out;
        for (const auto& [name, value] : last) {
            const auto it = lines.find(name);
            if (it == lines.end() || std::fabs(std::strtod(it->second.c_str(), nullptr) - value) > 1e-6)
                out.push_back(name + "=" + (it == lines.end() ? "?" : it->second) + " (given " + std::to_string(value) + ")");
        }
        return out;
    };
    const bool settled = WaitFor([&] { return differing().empty(); }, SettleCeilingMs);
    std::string lost;
    for (const std::string& d : differing()) lost += d + "; ";
    std::printf("soak: %d s, %d edits (%d confirmed PATCHes, %d not taken in time, %d live edits, %d acknowledged), "
                "heap %lld -> %lld bytes\n",
                seconds, edits.load(), confirmed.load(), notTaken.load(), liveSent.load(), liveDone.load(),
                heapAtQuarter.load(), heapAtEnd);
    EXPECT_TRUE(settled) << "lost edits: " << lost;
    EXPECT_EQ(broken, 0);
    EXPECT_EQ(notTaken, 0);
    EXPECT_EQ(liveErrors, 0);
    EXPECT_EQ(liveDone, liveSent);
    EXPECT_LT(heapAtEnd - heapAtQuarter, HeapGrowthLimit);
    server.Stop();
    if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
