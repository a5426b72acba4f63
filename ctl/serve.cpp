/*
 * Runs the serve mode: turns the command-line options into ServeOptions (units, listen address,
 * tokens, TLS files, an optional OSC server), starts a UnitServer and prints how to reach it, then
 * waits for Ctrl+C and stops the server. The control link goes to stdout; the view link, the OSC
 * address, a QR code and all messages go to stderr. Each unit's link runs through RunLink, set in
 * serve.runLink, which keeps reopening a missing port with a growing pause before it runs the
 * link's read loop. DNS-SD announces the units only when the server listens beyond loopback.
 */
#include "ctl/serve.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "ctl/console.h"
#include "ctl/serial_port.h"
#include "ctl/serve_dnssd.h"
#include "ctl/serve_qr.h"
#include "ctl/unit_link.h"
#include "remote/token_store.h"
#include "remote/web_assets.h"

namespace {

// The default listen address keeps the server on this machine.
constexpr char DefaultListen[] = "127.0.0.1:8072";
// The one unit made from the port option when no --unit is given.
constexpr char SingleUnitName[] = "Unit 1";
// Opening a missing port again: a growing pause, up to the last one.
constexpr int FirstOpenPauseMs = 250;
// The pauses go 250, 500, 1000, 2000 and 4000 ms, then stay at 4000.
constexpr int LastOpenPauseMs = 4000;
// The pause is slept in slices so that a true poll ends the wait within about 20 ms.
constexpr int PollSliceMs = 20;
// How often the main thread looks for Ctrl+C.
constexpr int InterruptPollMs = 100;

// A steady clock, so that a change of the wall time cannot stretch or cut the pauses.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Say(const std::string& text) { std::fprintf(stderr, "qiv72ctl: %s\n", text.c_str()); }

// The unit's link on its thread: the tool's read loop, kept going across
// a missing or lost port.
void RunLink(const ServedUnit& unit, int silenceMs, UnitSession& session, const UnitPoll& poll) {
    UnitLink link(session);
    link.SetInterruptible(false);
    link.SetReconnect(true);
    int pauseMs = FirstOpenPauseMs;
    // The open failure is told once; later tries stay quiet until the port opens or poll says
    // stop.
    for (bool told = false;;) {
        SerialError e;
        if (link.Open(unit.port, silenceMs, &e) == SerialResult::Ok) break;
        if (!told) Say("unit " + std::to_string(unit.number) + " \"" + unit.name + "\": " + SerialErrorText(unit.port, e) +
                       "; trying again until it is there");
        told = true;
        const int64_t resume = NowMs() + pauseMs;
        while (NowMs() < resume) {
            // A true poll ends the thread before the port has ever opened.
            if (poll(false)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(PollSliceMs));
        }
        // Doubles each time, capped at LastOpenPauseMs.
        pauseMs = std::min(pauseMs * 2, LastOpenPauseMs);
    }
    link.SetPoll([&poll] { return poll(false); });
    link.Run([&poll] { return poll(true); });
}

}  // namespace

// Captures silenceMs, so that the server can start each unit's link with only the unit, its
// session and its poll.
ServedLinkRunner SerialLinkRunner(int silenceMs) {
    return [silenceMs](const ServedUnit& unit, UnitSession& session, const UnitPoll& poll) {
        RunLink(unit, silenceMs, session, poll);
    };
}

// Returns ExitUsage for any bad or conflicting option and for a server that does not start;
// otherwise the status for the interrupt that stopped it.
int RunServe(const CtlOptions& o) {
    ServeOptions serve;
    if (!o.units.empty()) {
        if (o.portOnCommandLine) {
            Say("serve takes --port PORT or --unit NAME=PORT, not both");
            return ExitUsage;
        }
        for (const std::string& text : o.units) {
            ServedUnit unit;
            std::string error;
            if (!ParseUnitArgument(text, &unit, &error)) {
                Say(error);
                return ExitUsage;
            }
            // Units are numbered from 1 in command-line order.
            unit.number = static_cast<int>(serve.units.size()) + 1;
            // A second unit with a name already taken stops serve before anything starts.
            if (FindServedUnit(serve.units, unit.name) >= 0) {
                Say("two units are named \"" + unit.name + "\"");
                return ExitUsage;
            }
            serve.units.push_back(unit);
        }
    } else {
        serve.units.push_back({1, SingleUnitName, o.port});
    }
    std::string error;
    if (!ParseListenArgument(o.listen.empty() ? DefaultListen : o.listen, &serve.server.address, &serve.server.port,
                             &error)) {
        Say(error);
        return ExitUsage;
    }
    // TLS options in a build without TLS are refused before any token is loaded.
    if ((!o.tlsCert.empty() || !o.tlsKey.empty()) && !RemoteServerSpeaksTls()) {
        Say("this build has no TLS (HTTPS): --tls-cert and --tls-key are not available; it serves plain HTTP only");
        return ExitUsage;
    }
    if (!LoadTokens(SystemTokenStoreSeams(), {o.tokenFile, o.viewTokenFile}, &serve.server.tokens, &error)) {
        Say(error);
        return ExitUsage;
    }
    // The certificate and key must be given both or neither.
    if (o.tlsCert.empty() != o.tlsKey.empty()) {
        Say("--tls-cert and --tls-key go together");
        return ExitUsage;
    }
    serve.server.tlsCertFile = o.tlsCert;
    serve.server.tlsKeyFile = o.tlsKey;
    serve.server.maxClients = o.maxClients;
    // The tool's timeout option becomes each link's silenceMs.
    serve.runLink = SerialLinkRunner(o.timeoutMs);
    if (!o.oscAllow.empty() && o.osc.empty()) {
        Say("--osc-allow goes with --osc ADDR:PORT");
        return ExitUsage;
    }
    if (!o.osc.empty()) {
        // A port alone stays on this machine: OSC has no token.
        const bool portOnly = o.osc.find(':') == std::string::npos;
        if (!ParseListenArgument(portOnly ? "127.0.0.1:" + o.osc : o.osc, &serve.oscServer.address,
                                 &serve.oscServer.port, &error)) {
            Say("--osc takes ADDRESS:PORT or PORT (an IPv6 address in brackets: [::]:9072): \"" + o.osc + "\"");
            return ExitUsage;
        }
        // Each allowed network is parsed in turn; one bad entry stops serve.
        for (const std::string& cidr : o.oscAllow) {
            OscAllowedNet net;
            if (!ParseOscAllow(cidr, &net, &error)) {
                Say(error);
                return ExitUsage;
            }
            serve.oscServer.allow.push_back(net);
        }
        serve.osc = true;
    }
    UseWebAssets(&serve.server);
    UnitServer server(serve);
    if (!server.Start(&error)) {
        Say(error);
        return ExitUsage;
    }
    // Uses the port the server reports after Start, not the one asked for.
    const std::string base = (o.tlsCert.empty() ? "http://" : "https://") + UrlHost(serve.server.address) + ":" + std::to_string(server.Port()) + "/";
    // Only the control link goes to stdout, flushed at once so that a program reading the pipe
    // gets it right away.
    std::printf("%s?token=%s\n", base.c_str(), serve.server.tokens.control.c_str());
    std::fflush(stdout);
    for (const ServedUnit& u : serve.units)
        Say("unit " + std::to_string(u.number) + " \"" + u.name + "\" on " + u.port);
    if (serve.osc) {
        const std::string& a = serve.oscServer.address;
        Say("OSC on udp://" + (a.find(':') != std::string::npos ? "[" + a + "]" : a) + ":" +
            std::to_string(server.OscPort()) +
            (serve.oscServer.allow.empty() ? "" : " from " + std::to_string(serve.oscServer.allow.size()) + " allowed network(s)") +
            "; its addresses at " + base + "osc");
    }
    Say("view only (meter displays): " + base + "?token=" + serve.server.tokens.view);
    // A tablet joins by its camera; a log file gets no picture.
    if (StderrIsTerminal()) std::fputs(TerminalQrCode(base + "?token=" + serve.server.tokens.control).c_str(), stderr);
    // Found on the network without an address, where it can be reached.
    DnsSdAnnouncer announcer;
    // A failed announcement is said, but serving goes on.
    if (ListensBeyondLoopback(serve.server.address)) {
        std::vector<std::string> names;
        for (const ServedUnit& u : serve.units) names.push_back(DnsSdServiceName(u.name));
        if (!announcer.Start(server.Port(), names, Say, &error)) Say(error);
    }
    Say("serving until Ctrl+C");
    while (InterruptCount() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(InterruptPollMs));
    // The first interrupt stops the server.
    server.Stop();
    return InterruptExitStatus();
}
