// qiv72ctl serve against qiv72sim at wire pace, measured from outside as a
// client sees it:
//   meter latency  from a frame's last byte leaving the simulator
//                  (--frame-log) to a WebSocket client having its meters;
//   edit latency   from a live edit, a PATCH or an OSC message being sent
//                  to its command arriving at the unit (--host-log-clock);
//   CPU            of the server process with 1, 10 and 100 reading
//                  clients, and the cost of each further client; with 10
//                  OSC subscribers (every change and a meter blob a frame);
//   memory         the server's resident memory per client.
// Usage: remote_bench QIV72CTL QIV72SIM [SECONDS_PER_STEP]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <nlohmann/json.hpp>

#include "link/host_encoder.h"
#include "remote/osc_codec.h"
#include "link/link_state.h"
#include "model/param_tables.h"

// Declared so that Spawn can hand this process's environment to both children through posix_spawn.
extern char** environ;

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using udp = net::ip::udp;
using Json = nlohmann::json;

constexpr char Token[] = "bench-token-0123456789abcdef";
// The Dual Mono frame period at wire pace: 160 bytes of 10 bits each at 38400 baud is 41.67 ms. It
// bounds the pairing of meter arrivals with frames and is the median target for each kind of edit.
constexpr double FrameMs = 41.7;
// Edits per way: the edit loop sends 3 * Edits, and its i % 6 split gives 40 live edits, 40
// PATCHes and 40 OSC messages.
constexpr int Edits = 40;
// Edits come at random phases of the frame: a fixed pause would lock onto
// the frame period (six frames are 250 ms) and measure one phase only.
constexpr int EditPauseMinMs = 200, EditPauseMaxMs = 300;
// Both targets are checked only in the final `met` test; a median that is NaN fails it.
constexpr double MeterTargetMs = 5.0, CpuTargetPercent = 5.0;
constexpr int LowCutFrequencyLeftId = 7;  // a number the Dual Mono unit takes
// Running totals of live clients, not increments. Readers::Add gets the difference, so 1 client,
// then 9 more, then 90 more; the per-client cost divides the change from 10 to 100 by 90.
constexpr int ClientSteps[] = {1, 10, 100};
constexpr int OscSubscriberCount = 10;
// The same setting's OSC address, as a fader on a surface sends it (checked
// against GET /osc before the edits).
constexpr char OscAddress[] = "/qiv72/1/low_cut/frequency_right";
// Each OSC subscriber sends its subscribe message again at this interval for as long as it lives.
constexpr int RenewMs = 5000;

// Seconds on the steady clock. The latency sums subtract these times from times the simulator
// writes to its frame and host logs, so they assume both sides use the same clock.
double Monotonic() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Starts a child with stdout truncated into `out` and stderr into `out` + ".err". argv[0] is taken
// as a path, with no search of PATH. Returns -1 if the spawn fails. The argv pointers point into
// `args`, which outlives the call.
pid_t Spawn(const std::vector<std::string>& args, const std::string& out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (out + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A file that cannot be opened yields an empty string, which the callers treat as not there yet or
// as zero.
std::string ReadAll(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The process's CPU seconds so far (user and system).
double CpuSeconds(pid_t pid) {
    // The command name in /proc/PID/stat sits in parentheses and may hold spaces, so parsing
    // starts after the last ')'; paren + 2 skips ") " and lands on field 3.
    std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    if (paren == std::string::npos) return 0.0;
    std::istringstream in(stat.substr(paren + 2));
    std::string field;
    double utime = 0, stime = 0;
    // Counting on from field 3, utime is field 14 and stime field 15, both in clock ticks. They
    // are divided by _SC_CLK_TCK below; a process that has gone reads as 0.
    for (int i = 3; i <= 15 && in >> field; ++i) {
        if (i == 14) utime = std::atof(field.c_str());
        if (i == 15) stime = std::atof(field.c_str());
    }
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Returns the VmRSS figure in kB. atol skips the blanks after the label and stops at " kB". A
// missing line or file gives 0.
long RssKb(pid_t pid) {
    std::istringstream in(ReadAll("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// A status of 0 means that the connect, the write or the read failed.
struct Http {
    int status = 0;
    std::string body;
};
// Opens a fresh connection for each call and sends HTTP/1.1 with the bearer token; prepare_payload
// sets Content-Length from the body. This blocks the caller until the response arrives.
Http Request(uint16_t port, http::verb method, const std::string& target, const std::string& body = "") {
    net::io_context ioc;
    beast::tcp_stream stream(ioc);
    beast::error_code ec;
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
    if (ec) return {};
    http::request<http::string_body> req{method, target, 11};
    req.set(http::field::host, "127.0.0.1");
    req.set(http::field::authorization, std::string("Bearer ") + Token);
    req.body() = body;
    req.prepare_payload();
    http::write(stream, req, ec);
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    if (!ec) http::read(stream, buffer, res, ec);
    return {ec ? 0 : static_cast<int>(res.result_int()), res.body()};
}

// Live clients on one thread, each reading all the time; the first notes
// when each meter message arrived.
class Readers {
public:
    // The clients connect in Add on the caller's thread; their reads run only while Run's thread
    // is going.
    explicit Readers(uint16_t port) : port_(port) {}
    ~Readers() { Stop(); }
    // Connects and handshakes each new client synchronously and queues its first read. main calls
    // this only while no thread is running, because the read handlers also touch clients_. It
    // returns false at the first refusal and keeps the clients already added.
    bool Add(int count) {
        for (int i = 0; i < count; ++i) {
            auto ws = std::make_unique<websocket::stream<tcp::socket>>(ioc_);
            beast::error_code ec;
            ws->next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port_), ec);
            if (!ec) ws->handshake("127.0.0.1", std::string("/api/units/1/live?token=") + Token, ec);
            if (ec) return false;
            clients_.push_back({std::move(ws), std::make_unique<beast::flat_buffer>()});
            Read(clients_.size() - 1);
        }
        return true;
    }
    // restart is needed because an io_context that was stopped does not run again. The work guard
    // keeps run from returning while no read is pending.
    void Run() {
        ioc_.restart();
        thread_ = std::thread([this] {
            auto guard = net::make_work_guard(ioc_);
            ioc_.run();
        });
    }
    // stop makes run return but leaves the queued reads in place, so the next Run resumes every
    // client where it left off.
    void Stop() {
        ioc_.stop();
        if (thread_.joinable()) thread_.join();
    }
    // Arrival times of the first client's meter messages (after Stop).
    const std::vector<double>& MeterTimes() const { return meterTimes_; }
    void ClearTimes() { meterTimes_.clear(); }
    // Clients whose read failed; each of them stops reading for good.
    int Dropped() const { return dropped_; }

private:
    // Held through unique_ptr so the stream and buffer keep their addresses while clients_ grows;
    // the handlers look their client up again by index.
    struct Client {
        std::unique_ptr<websocket::stream<tcp::socket>> ws;
        std::unique_ptr<beast::flat_buffer> buffer;
    };
    // Each completed read queues the next one, so a client reads without pause until an error.
    void Read(size_t i) {
        Client& c = clients_[i];
        c.ws->async_read(*c.buffer, [this, i](beast::error_code ec, size_t) {
            if (ec) {
                ++dropped_;
                return;
            }
            Client& c = clients_[i];
            // Only client 0 is timed, and the time is taken before the text is copied. The test is
            // an exact prefix match, so it depends on the server writing "type" as the first key.
            if (i == 0) {
                const double now = Monotonic();
                const std::string text = beast::buffers_to_string(c.buffer->data());
                if (text.rfind("{\"type\":\"meters\"", 0) == 0) meterTimes_.push_back(now);
            }
            // The whole buffer is consumed so that each read starts with only the next message.
            c.buffer->consume(c.buffer->size());
            Read(i);
        });
    }

    uint16_t port_;
    net::io_context ioc_;
    std::vector<Client> clients_;
    std::thread thread_;
    std::vector<double> meterTimes_;
    int dropped_ = 0;
};

// One time per line, with blank lines skipped. The meter pairing uses upper_bound on this list, so
// it relies on the log being in ascending order.
std::vector<double> ReadTimes(const std::string& path) {
    std::vector<double> times;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line))
        if (!line.empty()) times.push_back(std::atof(line.c_str()));
    return times;
}

struct HostLine {
    uint8_t bytes[HostFrameSize];
    double time;
};
// Keeps lines of eight hex bytes followed by a time; comment lines starting with '#' and lines
// that do not scan are skipped.
std::vector<HostLine> ReadHostLog(const std::string& path) {
    std::vector<HostLine> out;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#') continue;
        HostLine h{};
        unsigned b[HostFrameSize];
        if (std::sscanf(line.c_str(), "%x %x %x %x %x %x %x %x %lf", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &b[6],
                        &b[7], &h.time) != HostFrameSize + 1)
            continue;
        for (int i = 0; i < HostFrameSize; ++i) h.bytes[i] = static_cast<uint8_t>(b[i]);
        out.push_back(h);
    }
    return out;
}

// OSC subscribers on one thread, each renewing its subscription and
// reading everything; the number of datagrams they got.
class OscSubscribers {
public:
    // Each socket binds its own ephemeral port and queues a receive before the thread starts. The
    // thread subscribes at once and then every RenewMs.
    OscSubscribers(uint16_t port, int count) : server_(net::ip::make_address("127.0.0.1"), port) {
        for (int i = 0; i < count; ++i) {
            sockets_.push_back(std::make_unique<udp::socket>(ioc_, udp::endpoint(udp::v4(), 0)));
            Read(*sockets_.back());
        }
        thread_ = std::thread([this] {
            net::steady_timer renew(ioc_);
            // Held in a std::function so the timer's handler can call it again. It and `renew` are
            // locals of the thread, and they live until ioc_.run returns.
            std::function<void()> subscribe = [&] {
                const std::string m = EncodeOscMessage({"/qiv72/subscribe", {}});
                for (auto& s : sockets_) s->send_to(net::buffer(m), server_);
                renew.expires_after(std::chrono::milliseconds(RenewMs));
                renew.async_wait([&](beast::error_code ec) {
                    if (!ec) subscribe();
                });
            };
            subscribe();
            ioc_.run();
        });
    }
    // They leave, so that they cost nothing in later measures.
    ~OscSubscribers() {
        // The thread is stopped and joined first, so the sockets are used by one thread only. The
        // error_code overload of send_to keeps the destructor from throwing.
        ioc_.stop();
        thread_.join();
        const std::string m = EncodeOscMessage({"/qiv72/unsubscribe", {}});
        beast::error_code ec;
        for (auto& s : sockets_) s->send_to(net::buffer(m), server_, 0, ec);
    }
    // Atomic because the io thread increments it while main reads it.
    long Received() const { return received_; }

private:
    // Datagrams are only counted, never read. All sockets share buffer_ and from_.
    void Read(udp::socket& s) {
        s.async_receive_from(net::buffer(buffer_), from_, [this, &s](beast::error_code ec, size_t) {
            // An error, including the abort at stop, ends that socket's reading.
            if (ec) return;
            ++received_;
            Read(s);
        });
    }
    net::io_context ioc_;
    udp::endpoint server_, from_;
    std::vector<std::unique_ptr<udp::socket>> sockets_;
    char buffer_[65536];
    std::atomic<long> received_{0};
    std::thread thread_;
};

// Binds an ephemeral UDP port to learn its number and releases it on return; that number is then
// passed to the server through --osc.
uint16_t FreeUdpPort() {
    net::io_context ioc;
    udp::socket s(ioc, udp::endpoint(net::ip::make_address("127.0.0.1"), 0));
    return s.local_endpoint().port();
}

// Nearest rank on a sorted copy: index ceil(p * n) - 1, clamped to the last element. With 40
// values, p = 0.5 picks the 20th smallest (index 19) and p = 0.99 the largest (index 39). An empty
// list gives NaN.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(std::ceil(p * static_cast<double>(v.size())) - 1));
    return v[i];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: remote_bench QIV72CTL QIV72SIM [SECONDS_PER_STEP]\n");
        return 2;
    }
    // At least 2 seconds per step, 10 by default; text that is not a number also gives 2.
    const int seconds = argc > 3 ? std::max(2, std::atoi(argv[3])) : 10;
    char t[] = "/tmp/qiv72_remote_bench.XXXXXX";
    const std::string work = mkdtemp(t);
    // Each temporary stream is flushed and closed at the end of its statement, before the server
    // is spawned.
    std::ofstream(work + "/token") << Token << "\n";
    std::ofstream(work + "/view") << "bench-view-token-0123456789ab" << "\n";
    // --host-log-clock gives each command the simulator receives a time, and --frame-log gives the
    // time of each frame's last byte; both are matched against Monotonic times later.
    const pid_t sim = Spawn({argv[2], "--quiet", "--link", work + "/port", "--state-file", work + "/state",
                             "--host-log", work + "/host.log", "--host-log-clock", "--frame-log", work + "/frames.log"},
                            work + "/sim.out");
    // Waits up to 200 × 25 ms = 5 s for the link path, then goes on regardless; a server that
    // cannot open the link fails the online check below.
    for (int i = 0; i < 200 && !std::filesystem::exists(work + "/port"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    const uint16_t oscPort = FreeUdpPort();
    // Port 0 in --listen lets the server choose its port, which is then read back from serve.out.
    // --max-clients 200 leaves room for the 100 readers plus the edit client.
    const pid_t serve = Spawn({argv[1], "serve", "--port", work + "/port", "--listen", "127.0.0.1:0", "--token-file",
                               work + "/token", "--view-token-file", work + "/view", "--max-clients", "200", "--osc",
                               std::to_string(oscPort)},
                              work + "/serve.out");
    // The server gets SIGINT and the simulator SIGTERM, and each is reaped. The work directory is
    // deleted only on success, so its logs remain after a failure.
    auto finish = [&](int code) {
        kill(serve, SIGINT);
        waitpid(serve, nullptr, 0);
        kill(sim, SIGTERM);
        waitpid(sim, nullptr, 0);
        if (code == 0) std::filesystem::remove_all(work);
        else std::fprintf(stderr, "kept %s\n", work.c_str());
        return code;
    };
    uint16_t port = 0;
    for (int i = 0; i < 400 && port == 0; ++i) {
        const std::string out = ReadAll(work + "/serve.out");
        const size_t colon = out.find(':', std::strlen("http://"));
        if (out.find('\n') != std::string::npos && colon != std::string::npos)
            port = static_cast<uint16_t>(std::atoi(out.c_str() + colon + 1));
        else std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    bool online = false;
    for (int i = 0; i < 400 && !online && port != 0; ++i) {
        // Parsing with exceptions off turns a bad or empty body into a discarded value, which is
        // not an array, so the loop keeps polling.
        const Json units = Json::parse(Request(port, http::verb::get, "/api/units").body, nullptr, false);
        online = units.is_array() && units[0]["online"] == true;
        if (!online) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    if (!online) {
        std::fprintf(stderr, "remote_bench: the server or the unit did not come up\n");
        return finish(1);
    }
    // The baseline for the memory table, taken before any client connects.
    const long rssAlone = RssKb(serve);

    // CPU with no client at all, then with OSC subscribers only.
    double cpuIdle = 0, cpuOsc = 0;
    long oscReceived = 0;
    {
        const double cpu0 = CpuSeconds(serve), wall0 = Monotonic();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        // The idle measurement runs with no subscriber. At the end of this block the subscribers
        // are destroyed, so they unsubscribe before the edits start.
        cpuIdle = 100.0 * (CpuSeconds(serve) - cpu0) / (Monotonic() - wall0);
        OscSubscribers subscribers(oscPort, OscSubscriberCount);
        std::this_thread::sleep_for(std::chrono::seconds(1));  // past the first values
        const double cpu1 = CpuSeconds(serve), wall1 = Monotonic();
        const long received0 = subscribers.Received();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        cpuOsc = 100.0 * (CpuSeconds(serve) - cpu1) / (Monotonic() - wall1);
        oscReceived = subscribers.Received() - received0;
    }

    // Edit latency: live edits, PATCHes and OSC messages of one number, by turns.
    const ParamDesc* record = FindParam(StartTables(), TableDualMono, LowCutFrequencyLeftId);
    const ParamCommand* command = FindParamCommand(FunctionDualMono, LowCutFrequencyLeftId);
    enum class Way { Live, Patch, Osc };
    struct Edit {
        double sent;
        double value;
        Way way;
    };
    std::vector<Edit> edits;
    // A fixed seed, so every run uses the same sequence of pauses.
    std::mt19937 random(1);
    {
        const Json space = Json::parse(Request(port, http::verb::get, "/osc").body, nullptr, false);
        const Json::json_pointer at("/CONTENTS/qiv72/CONTENTS/1/CONTENTS/low_cut/CONTENTS/frequency_right/DESCRIPTION");
        // Checks that the server's OSC tree gives the address's description as this record's name,
        // so that OSC edits reach the same setting as the live edits and PATCHes.
        if (!space.is_object() || !space.contains(at) || space[at] != record->name) {
            std::fprintf(stderr, "remote_bench: %s is not %s in GET /osc\n", OscAddress, record->name);
            return finish(1);
        }
    }
    {
        net::io_context ioc;
        websocket::stream<tcp::socket> ws(ioc);
        ws.next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
        ws.handshake("127.0.0.1", std::string("/api/units/1/live?token=") + Token);
        std::atomic<bool> reading{true};
        std::thread reader([&] {
            beast::flat_buffer b;
            beast::error_code ec;
            // `reading` is checked only between reads; the close below makes the blocking read
            // fail, and that ends the loop.
            while (reading && !ec) {
                ws.read(b, ec);
                b.consume(b.size());
            }
        });
        udp::socket osc(ioc, udp::endpoint(udp::v4(), 0));
        const udp::endpoint oscServer(net::ip::make_address("127.0.0.1"), oscPort);
        for (int i = 0; i < 3 * Edits; ++i) {
            // Values alternate between min + 10 steps and min + 20 steps, so each edit differs
            // from the one before. With a min of 20 and a step of 5, they alternate 70 and 120.
            const double value = i % 2 == 0 ? record->min + 10 * record->step : record->min + 20 * record->step;
            // i % 6 gives 0 and 1 live, 2 and 3 PATCH, 4 and 5 OSC, so within each way the values
            // still alternate.
            const Way way = i % 6 < 2 ? Way::Live : i % 6 < 4 ? Way::Patch : Way::Osc;
            const std::string body = Json{{record->name, value}}.dump();
            // Taken before the send, so a PATCH's latency includes the connection setup and its
            // request. The pause starts only once Request has returned.
            const double sent = Monotonic();
            if (way == Way::Live) {
                ws.write(net::buffer(Json{{"set", Json::parse(body)}}.dump()));
            } else if (way == Way::Patch) {
                Request(port, http::verb::patch, "/api/units/1/settings", body);
            } else {
                osc.send_to(net::buffer(EncodeOscMessage({OscAddress, {OscArg::Float(static_cast<float>(value))}})),
                            oscServer);
            }
            edits.push_back({sent, value, way});
            // random() % 100 adds 0 to 99 ms, so the pauses run from 200 to 299 ms.
            std::this_thread::sleep_for(std::chrono::milliseconds(
                EditPauseMinMs + static_cast<int>(random() % (EditPauseMaxMs - EditPauseMinMs))));
        }
        reading = false;
        beast::error_code ec;
        ws.close(websocket::close_code::normal, ec);
        reader.join();
    }
    const std::vector<HostLine> host = ReadHostLog(work + "/host.log");
    std::vector<double> liveLatency, patchLatency, oscLatency;
    // Each edit is matched to the first host command at or after its send time that has the
    // setting's command byte (index 3) and the encoded value (bytes 4 to 6). Edits without a match
    // are left out, so the counts printed can be below 40.
    for (const Edit& e : edits) {
        uint8_t value[3];
        EncodeValueBytes(command->encoding, e.value, value);
        for (const HostLine& h : host) {
            if (h.time < e.sent || h.bytes[3] != command->command || std::memcmp(h.bytes + 4, value, 3) != 0) continue;
            (e.way == Way::Live ? liveLatency : e.way == Way::Patch ? patchLatency : oscLatency)
                .push_back((h.time - e.sent) * 1000.0);
            break;
        }
    }

    // Meter latency and CPU with 1, 10 and 100 reading clients.
    std::printf("qiv72ctl serve, one Dual Mono unit at wire pace (a frame every %.1f ms), %d s per step\n\n", FrameMs,
                seconds);
    std::printf("| reading clients | server CPU (%% of one core) | resident memory |\n|---|---|---|\n");
    std::printf("| 0 | | %ld kB |\n", rssAlone);
    Readers readers(port);
    std::vector<double> meterLatency;
    double cpuAt[3] = {0, 0, 0};
    long rssAt[3] = {0, 0, 0};
    int have = 0;
    // Add runs only while the readers' thread is stopped: before the first Run, and after each
    // Stop.
    for (int step = 0; step < 3; ++step) {
        if (!readers.Add(ClientSteps[step] - have)) {
            std::fprintf(stderr, "remote_bench: a live client was refused\n");
            return finish(1);
        }
        have = ClientSteps[step];
        readers.Run();
        // The first second after a step's clients join is excluded from the CPU window.
        std::this_thread::sleep_for(std::chrono::seconds(1));  // past the snapshots
        const double cpu0 = CpuSeconds(serve), wall0 = Monotonic();
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        cpuAt[step] = 100.0 * (CpuSeconds(serve) - cpu0) / (Monotonic() - wall0);
        rssAt[step] = RssKb(serve);
        readers.Stop();
        if (step == 0) {
            const std::vector<double> frames = ReadTimes(work + "/frames.log");
            for (const double r : readers.MeterTimes()) {
                // upper_bound finds the first frame after the arrival, and the frame before it is
                // the last one that ended by then. A frame at 10.000 s and an arrival at 10.003 s
                // give 3 ms. Gaps of a full frame or more are dropped.
                const auto it = std::upper_bound(frames.begin(), frames.end(), r);
                if (it == frames.begin()) continue;
                const double ms = (r - *(it - 1)) * 1000.0;
                if (ms < FrameMs) meterLatency.push_back(ms);
            }
        }
        std::printf("| %d | %.2f | %ld kB |\n", have, cpuAt[step], rssAt[step]);
    }
    const double perClient = (cpuAt[2] - cpuAt[1]) / (ClientSteps[2] - ClientSteps[1]);
    const double memoryPerClient = static_cast<double>(rssAt[2] - rssAt[1]) / (ClientSteps[2] - ClientSteps[1]);
    std::printf("\n| measure | median | 99th percentile | target |\n|---|---|---|---|\n");
    std::printf("| meter latency (frame's last byte to the client), %zu frames | %.2f ms | %.2f ms | median < %.0f ms |\n",
                meterLatency.size(), Percentile(meterLatency, 0.5), Percentile(meterLatency, 0.99), MeterTargetMs);
    std::printf("| edit latency, live edit to its command at the unit, %zu edits | %.1f ms | %.1f ms | median < %.1f ms |\n",
                liveLatency.size(), Percentile(liveLatency, 0.5), Percentile(liveLatency, 0.99), FrameMs);
    std::printf("| edit latency, PATCH to its command at the unit, %zu edits | %.1f ms | %.1f ms | median < %.1f ms |\n",
                patchLatency.size(), Percentile(patchLatency, 0.5), Percentile(patchLatency, 0.99), FrameMs);
    std::printf("| edit latency, OSC message to its command at the unit, %zu edits | %.1f ms | %.1f ms | median < %.1f ms |\n",
                oscLatency.size(), Percentile(oscLatency, 0.5), Percentile(oscLatency, 0.99), FrameMs);
    std::printf("\nCPU with no client %.2f %% of one core; with %d OSC subscribers %.2f %% (%.0f datagrams a second "
                "to them)\n",
                cpuIdle, OscSubscriberCount, cpuOsc, static_cast<double>(oscReceived) / seconds);
    std::printf("CPU at 10 clients %.2f %% of one core (target < %.0f %%); each further client %.3f %%; "
                "memory per client %.1f kB; clients dropped: %d\n",
                cpuAt[1], CpuTargetPercent, perClient, memoryPerClient, readers.Dropped());
    // A missing measure leaves its median NaN, so the comparison fails and the targets count as
    // not met.
    const bool met = Percentile(meterLatency, 0.5) < MeterTargetMs && Percentile(liveLatency, 0.5) < FrameMs &&
                     Percentile(patchLatency, 0.5) < FrameMs && Percentile(oscLatency, 0.5) < FrameMs &&
                     cpuAt[1] < CpuTargetPercent && cpuOsc < CpuTargetPercent;
    std::printf("targets %s\n", met ? "met" : "NOT met");
    // The exit code is 0 and the work directory is removed whether or not the targets were met.
    return finish(0);
}
