// qiv72ctl through Debian's ser2net, the serial device server many studios
// run in the machine room: ser2net in front of qiv72sim's pseudo-terminal
// with both of its accepters, raw TCP (socket://) and Telnet with COM port
// control (rfc2217://), on 127.0.0.1.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "setup/setting_values.h"
#include "link/link_state.h"
#include "model/param_tables.h"
#include "tests/test_support.h"

namespace {

// Runs qiv72sim on a pseudo-terminal, puts ser2net in front of it with a raw TCP accepter and a
// Telnet accepter with RFC 2217, both on loopback ports, and drives qiv72ctl through each. Each
// test owns a temporary directory: StartUnit starts the simulator, waits for its tty link and
// state file, then StartServer writes a YAML config for that device and starts ser2net, waiting
// until both ports show as listening. Ctl runs one qiv72ctl command and returns its exit code and
// output. The tests cover status, put, backup and restore across both accepters, a noisy line, the
// refusal of a second client, and a watch that outlives a server restart.
constexpr char Ser2netProgram[] = "/usr/sbin/ser2net";
// The wait for each qiv72ctl run in Ctl; a quarter of it, 30 s, bounds the wait for frames after a
// server restart.
constexpr int ProgramCeilingMs = 120000;
// Bounds the starts of the simulator and ser2net, the first output of a watch, and its exit after
// SIGINT.
constexpr int StartCeilingMs = 10000;

// Exit code plus the captured stdout and stderr of one qiv72ctl run.
struct Result {
    int code;
    std::string out, err;
};



// A TCP port of 127.0.0.1 that nobody listens on now.
int FreePort() {
    // Binding to port 0, which value-initialised `a` holds, lets the kernel pick an unused port,
    // and getsockname reads it back; the port is free again at close, which is why StartServer
    // retries; -1 when socket or bind fails.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0;
    close(fd);
    return ok ? ntohs(a.sin_port) : -1;
}

// Whether something listens on 127.0.0.1:port, read from the kernel's
// table: a probing connection would make ser2net open the line, and it
// takes a moment to let it go again.
bool Listening(int port) {
    char local[32];
    std::snprintf(local, sizeof local, "0100007F:%04X", port);
    std::istringstream table(ReadText("/proc/net/tcp"));
    std::string line;
    // TCP_LISTEN as /proc/net/tcp writes it; a connected socket on the same port has another state
    // and does not count.
    constexpr char ListenState[] = "0A";
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, address, remote, state;
        // The header line yields words that never equal `local`, so it is passed over.
        fields >> slot >> address >> remote >> state;
        if (address == local && state == ListenState) return true;
    }
    return false;
}

class Ser2net : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(Ser2netProgram))
            GTEST_SKIP() << "*** ser2net is not installed (make test installs it): NOT TESTED ***";
        // mkdtemp rewrites the XXXXXX in place, so the template has to be a writable array and not
        // a literal.
        char t[] = "/tmp/qiv72ctl_ser2net.XXXXXX";
        dir_ = mkdtemp(t);
    }
    void TearDown() override {
        // ser2net goes before the simulator whose pseudo-terminal it holds open.
        server_.reset();
        sim_.reset();
        std::error_code ec;
        // A failed test keeps its directory, with the simulator, ser2net and qiv72ctl outputs, and
        // prints where it is.
        if (!HasFailure()) std::filesystem::remove_all(dir_, ec);
        else std::fprintf(stderr, "kept %s\n", dir_.c_str());
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    std::string State() const { return ReadText(Path("unit.state")); }
    std::string Raw() const { return "socket://127.0.0.1:" + std::to_string(rawPort_); }
    std::string Telnet() const { return "rfc2217://127.0.0.1:" + std::to_string(telnetPort_); }

    void StartUnit(std::vector<std::string> extra) {
        std::vector<std::string> args = {QIV72SIM_PATH, "--quiet", "--link", Path("tty"), "--state-file",
                                         Path("unit.state")};
        args.insert(args.end(), extra.begin(), extra.end());
        sim_ = std::make_unique<ChildProcess>(args, Path("sim.out"), Path("sim.err"));
        // ser2net's config needs the tty to exist for canonical(), and tests read State() at once,
        // so both must be there before the server starts.
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(Path("tty")) && !State().empty(); }, StartCeilingMs));
        StartServer();
    }

    // ser2net in the foreground with both accepters on the unit's line. A
    // port that another program took between FreePort and the start is
    // tried again with new ones; a restart keeps the ports it had.
    void StartServer() {
        // The config names the real pseudo-terminal device that the link points to; canonical
        // throws if it is gone.
        const std::string tty = std::filesystem::canonical(Path("tty")).string();
        for (int attempt = 0; attempt < 3; ++attempt) {
            // rawPort_ below zero means no ports are held yet: the first start, or an attempt that
            // failed at the bottom of the loop.
            if (rawPort_ < 0) {
                rawPort_ = FreePort();
                telnetPort_ = FreePort();
            }
            // Two connections on the same serial device at 38400 baud, no parity, 8 data bits, 1
            // stop bit; the second wraps its TCP accepter in Telnet with RFC 2217.
            std::ofstream(Path("ser2net.yaml"))
                << "connection: &raw\n  accepter: tcp,127.0.0.1," << rawPort_ << "\n  connector: serialdev," << tty
                << ",38400n81,local\n"
                << "connection: &telnet\n  accepter: telnet(rfc2217),tcp,127.0.0.1," << telnetPort_
                << "\n  connector: serialdev," << tty << ",38400n81,local\n";
            server_ = std::make_unique<ChildProcess>(
                std::vector<std::string>{Ser2netProgram, "-n", "-u", "-c", Path("ser2net.yaml"), "-P", Path("ser2net.pid")},
                Path("ser2net.out"), Path("ser2net.err"));
            if (WaitFor([&] { return Listening(rawPort_) && Listening(telnetPort_); }, StartCeilingMs)) return;
            // Drops the server and clears rawPort_ so the next attempt takes two new ports; after
            // the third failure the test fails with ser2net's stderr.
            server_.reset();
            rawPort_ = -1;
        }
        FAIL() << "ser2net did not listen: " << ReadText(Path("ser2net.err"));
    }

    Result Ctl(const std::string& port, std::vector<std::string> args) {
        // `--timeout 3` is in seconds (the parser turns 1.5 into 1500 ms), well inside
        // ProgramCeilingMs.
        std::vector<std::string> all = {QIV72CTL_PATH, "--port", port, "--timeout", "3"};
        all.insert(all.end(), args.begin(), args.end());
        ChildProcess c(all, Path("ctl.out"), Path("ctl.err"));
        const int code = c.Wait(ProgramCeilingMs);
        return {code, ReadText(Path("ctl.out")), ReadText(Path("ctl.err"))};
    }

    // Every setting of the unit to another value, through `port`; the unit
    // must then hold each as the wire carries it.
    void PutDifferingValues(const std::string& port) {
        // The current settings go to base.c72 first, so each new value can be chosen to differ
        // from the old one.
        ASSERT_EQ(Ctl(port, {"get", Path("base.c72")}).code, 0);
        const auto base = NameValueLines(ReadText(Path("base.c72")));
        std::string text = "QIV-72 Dual Mono Configuration\nComment=all new\n";
        std::map<std::string, double> expected;
        ParamTables start = StartTables();
        for (const ParamDesc* p : UnitSettingsOf(start, FunctionDualMono)) {
            const double old = std::strtod(base.at(p->name).c_str(), nullptr);
            double v = 0.0;
            // Numeric settings move by three steps unless that passes max, and then wrap to min;
            // others move by one or wrap. With step 0.5, old 10 and max 20 the new value is 11.5;
            // with old 19 it is min.
            if (p->kind == ControlKind::Numeric) v = old + p->step * 3.0 <= p->max ? old + p->step * 3.0 : p->min;
            else v = old + 1.0 <= p->max ? old + 1.0 : p->min;
            text += std::string(p->name) + "=" + std::to_string(v) + "\n";
            // The expectation is what survives the wire's rounding, since the state file holds
            // what the unit received and not the typed double.
            expected[p->name] = WireValue(FunctionDualMono, *p, v);
        }
        // Every one of the 48 Dual Mono unit settings must have been written.
        ASSERT_EQ(expected.size(), 48u);
        std::ofstream(Path("new.c72")) << text;
        const Result r = Ctl(port, {"put", Path("new.c72")});
        ASSERT_EQ(r.code, 0) << port << ": " << r.err;
        // Compared against the simulator's own state file, not against a get, so a round trip
        // through qiv72ctl cannot hide a lost value.
        const auto state = NameValueLines(State());
        for (const auto& [name, v] : expected)
            EXPECT_NEAR(std::strtod(state.at(name).c_str(), nullptr), v, 1e-9) << port << ": " << name;
    }

    std::string dir_;
    std::unique_ptr<ChildProcess> sim_, server_;
    int rawPort_ = -1, telnetPort_ = -1;
};

TEST_F(Ser2net, BothAcceptersCarryStatusPutBackupAndRestore) {
    StartUnit({"--speed", "4"});
    for (const std::string& port : {Raw(), Telnet()}) {
        const Result r = Ctl(port, {"status"});
        ASSERT_EQ(r.code, 0) << port << ": " << r.err;
        // Both accepters must show the unit online in Dual Mono on memory 1.
        EXPECT_TRUE(Has(r.out, "Function=Dual Mono\nLink=ONLINE\nCurrent Memory=1\n")) << port;
        PutDifferingValues(port);
    }
    // A backup through one accepter, the memories changed, a restore
    // through the other: the unit as it was.
    ASSERT_EQ(Ctl(Telnet(), {"recall", "3"}).code, 0);
    const std::string before = State();
    Result r = Ctl(Raw(), {"backup", Path("memories"), "--yes"});
    ASSERT_EQ(r.code, 0) << r.err;
    // A backup reads the memories and must leave the unit's state unchanged.
    EXPECT_EQ(State(), before);
    // Memory 7 is overwritten so that the restore has something to undo.
    ASSERT_EQ(Ctl(Raw(), {"store", "7", "Changed"}).code, 0);
    r = Ctl(Telnet(), {"restore", Path("memories"), "--yes"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(State(), before);
}

TEST_F(Ser2net, AFaultyLineBehindTheServer) {
    StartUnit({"--corrupt", "0.05", "--noise", "0.02", "--seed", "11"});
    // Even with corrupted and noisy bytes on the line, every one of the 48 values has to arrive.
    PutDifferingValues(Telnet());
}

TEST_F(Ser2net, ASecondClientIsRefusedAndTheRightAccepterIsChecked) {
    StartUnit({"--speed", "2"});
    ChildProcess watch({QIV72CTL_PATH, "--port", Raw(), "watch", "--json"}, Path("watch.out"), Path("watch.err"));
    // Output from the watch shows it holds the raw connection, and with it the one serial line.
    ASSERT_TRUE(WaitFor([&] { return !ReadText(Path("watch.out")).empty(); }, StartCeilingMs)) << ReadText(Path("watch.err"));
    for (const std::string& port : {Raw(), Telnet()}) {
        const Result r = Ctl(port, {"status"});
        // Both accepters share the one device, so the Telnet accepter is refused as well, with
        // exit code 3 and the message below.
        EXPECT_EQ(r.code, 3) << port;
        EXPECT_TRUE(Has(r.err, "is in use by another program")) << r.err;
    }
    watch.Signal(SIGINT);
    // 128 + SIGINT, which is 130, is the expected exit code of an interrupted watch.
    EXPECT_EQ(watch.Wait(StartCeilingMs), 128 + SIGINT);
    // Telnet asked of a raw accepter: said so, not taken for a silent unit.
    const Result r = Ctl("rfc2217://127.0.0.1:" + std::to_string(rawPort_), {"status"});
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(Has(r.err, "for a raw TCP port use socket://")) << r.err;
}

TEST_F(Ser2net, WatchCarriesOnAcrossARestartOfTheServer) {
    StartUnit({"--speed", "2"});
    ChildProcess watch({QIV72CTL_PATH, "--port", Telnet(), "--timeout", "3", "watch", "--json"}, Path("watch.out"),
                       Path("watch.err"));
    // Counts the newlines in the watch's JSON output, taken here as frames received.
    auto lines = [&] {
        const std::string out = ReadText(Path("watch.out"));
        return static_cast<size_t>(std::count(out.begin(), out.end(), '\n'));
    };
    ASSERT_TRUE(WaitFor([&] { return lines() > 10; }, StartCeilingMs)) << ReadText(Path("watch.err"));
    server_.reset();  // the machine room's box restarts
    // The count just after the server stopped; frames must grow by ten past it.
    const size_t before = lines();
    // rawPort_ is still set, so ser2net comes back on the same two ports the watch keeps
    // reconnecting to.
    StartServer();
    ASSERT_TRUE(WaitFor([&] { return lines() > before + 10; }, ProgramCeilingMs / 4))
        << "no frames after the restart: " << ReadText(Path("watch.err"));
    watch.Signal(SIGINT);
    EXPECT_EQ(watch.Wait(StartCeilingMs), 128 + SIGINT);
    EXPECT_EQ(ReadText(Path("watch.err")), "") << "the reconnection is quiet";
}

}  // namespace
