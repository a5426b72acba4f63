/*
 * Opens and drives serial ports reached over TCP, either raw or through Telnet with COM port
 * control. ParsePortAddress splits the URL, and OpenNetPort connects. It then either negotiates
 * the line settings or waits briefly for a server's refusal greeting. Every read goes through
 * Pump: it receives a chunk into scratch, decodes it into pending (Telnet only) and sends any
 * Telnet replies at once; ReadNetPort then hands out what is pending. A connection that closes
 * with "in use" in its last bytes becomes Busy, not a plain failure.
 */
#include "ctl/net_port.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <vector>

#include "ctl/net_socket.h"
#include "link/telnet_codec.h"

namespace {

constexpr char RawScheme[] = "socket://";
constexpr char Rfc2217Scheme[] = "rfc2217://";
constexpr int ConnectLimitMs = 5000;
// A device server answers the line settings at once; this leaves room for a
// slow network.
constexpr int NegotiationLimitMs = 3000;
// ser2net greets a second client with this and closes the connection.
constexpr char InUseText[] = "in use";
// How long the first bytes of a raw connection are awaited to tell such a
// greeting from the unit's frames (the unit sends one every 42 ms at most).
constexpr int GreetingWaitMs = 250;
constexpr size_t ChunkBytes = 1024;
constexpr int MaxServicePort = 65535;

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// A steady clock, so deadlines do not jump when the wall clock is changed.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Looks for the refusal anywhere in the bytes, not only at their start.
bool SaysInUse(const std::vector<uint8_t>& bytes) {
    const std::string text(bytes.begin(), bytes.end());
    return text.find(InUseText) != std::string::npos;
}

}  // namespace

struct NetPort {
    NetPortKind kind = NetPortKind::Raw;
    SocketHandle socket = NoSocket;
    TelnetState telnet;
    std::vector<uint8_t> pending;  // data read before the caller asked for it
    // The raw bytes of the last receive, before any decoding.
    std::vector<uint8_t> scratch;
    // Outgoing Telnet bytes: replies to the server's commands, the opening negotiation or encoded
    // data, cleared before each use.
    std::vector<uint8_t> replies;
};

// Closes the socket before freeing the port; a null pointer is ignored.
void NetPortCloser::operator()(NetPort* port) const {
    if (port == nullptr) return;
    CloseSocket(port->socket);
    delete port;
}

bool IsNetworkPortName(const std::string& name) {
    return StartsWithNoCase(name, RawScheme) || StartsWithNoCase(name, Rfc2217Scheme);
}

bool ParsePortAddress(const std::string& name, PortAddress* address, std::string* why) {
    std::string rest;
    if (StartsWithNoCase(name, RawScheme)) {
        address->kind = NetPortKind::Raw;
        rest = name.substr(std::strlen(RawScheme));
    } else if (StartsWithNoCase(name, Rfc2217Scheme)) {
        address->kind = NetPortKind::Rfc2217;
        rest = name.substr(std::strlen(Rfc2217Scheme));
    } else {
        *why = "not a network port (socket://HOST:PORT or rfc2217://HOST:PORT)";
        return false;
    }
    size_t colon;
    // A bracketed host runs to the first ']', which must be followed by ':'; "[::1]:4001" gives
    // host "::1" and service "4001".
    if (!rest.empty() && rest[0] == '[') {
        const size_t close = rest.find(']');
        if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':') {
            *why = "an IPv6 address is written in brackets with its port: [::1]:4001";
            return false;
        }
        address->host = rest.substr(1, close - 1);
        colon = close + 1;
    } else {
        // The last colon splits host and port, so an unbracketed IPv6 address such as "::1:4001"
        // leaves a colon in the host and is refused below.
        colon = rest.rfind(':');
        if (colon == std::string::npos) {
            *why = "the TCP port is missing: HOST:PORT";
            return false;
        }
        address->host = rest.substr(0, colon);
        if (address->host.find(':') != std::string::npos) {
            *why = "an IPv6 address is written in brackets with its port: [::1]:4001";
            return false;
        }
    }
    address->service = rest.substr(colon + 1);
    if (address->host.empty()) {
        *why = "the host is missing: HOST:PORT";
        return false;
    }
    const std::string& s = address->service;
    // At most five digits keeps std::stoi within int; "70000" passes this test but fails the range
    // check, as does "0".
    const bool digits = !s.empty() && s.size() <= 5 &&
                        std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || std::stoi(s) < 1 || std::stoi(s) > MaxServicePort) {
        *why = "the TCP port must be a number from 1 to 65535";
        return false;
    }
    return true;
}

namespace {

SerialResult SendAll(NetPort* port, const uint8_t* bytes, size_t count, int timeoutMs, SerialError* error) {
    // One deadline covers the whole send, not each partial write.
    const int64_t end = NowMs() + timeoutMs;
    size_t done = 0;
    while (done < count) {
        size_t sent = 0;
        if (SendSocket(port->socket, bytes + done, count - done, &sent, error) != SerialResult::Ok)
            return error->result;
        done += sent;
        // After a partial send, the rest waits until the socket can be written, using what is left
        // of the time; 100 bytes of which 60 went out leave 40 for the next pass. SendSocket gives
        // Ok with 0 sent when the socket would block.
        if (done == count) break;
        const int64_t left = end - NowMs();
        if (left <= 0) return SetSerialError(error, SerialResult::Timeout, 0, "send", "");
        bool ready = false;
        if (WaitSocket(port->socket, true, static_cast<int>(left), &ready, error) != SerialResult::Ok)
            return error->result;
    }
    return SerialResult::Ok;
}

SerialResult Closed(const NetPort& port, const std::vector<uint8_t>& lastBytes, SerialError* error) {
    // The refusal may be in the final chunk or already decoded into pending; either makes the
    // error Busy, otherwise it is a plain failure.
    if (SaysInUse(lastBytes) || SaysInUse(port.pending))
        return SetSerialError(error, SerialResult::Busy, 0, "connect",
                    "the server serves another client; look for another qiv72ctl, a terminal or the vendor's tool "
                    "connected to it");
    return SetSerialError(error, SerialResult::Failed, 0, "recv", "the server closed the connection");
}

// Reads what the socket has within `timeoutMs` and decodes it into
// port->pending. False with the error when the connection failed or ended.
bool Pump(NetPort* port, int timeoutMs, SerialError* error) {
    bool ready = false;
    if (WaitSocket(port->socket, false, timeoutMs, &ready, error) != SerialResult::Ok) return false;
    // A wait that ends without data is not an error: true, with nothing added.
    if (!ready) return true;
    port->scratch.resize(ChunkBytes);
    size_t got = 0;
    bool closed = false;
    if (ReceiveSocket(port->socket, port->scratch.data(), port->scratch.size(), &got, &closed, error) != SerialResult::Ok)
        return false;
    // Shrinks scratch to the bytes received, so the "in use" check and the decoder see only them.
    port->scratch.resize(got);
    if (closed) {
        Closed(*port, port->scratch, error);
        return false;
    }
    if (port->kind == NetPortKind::Raw) {
        port->pending.insert(port->pending.end(), port->scratch.begin(), port->scratch.end());
        return true;
    }
    // Replies produced by this chunk are sent at once, within the negotiation limit rather than
    // the caller's timeout.
    port->replies.clear();
    TelnetReceive(&port->telnet, port->scratch.data(), got, &port->pending, &port->replies);
    if (!port->replies.empty() &&
        SendAll(port, port->replies.data(), port->replies.size(), NegotiationLimitMs, error) != SerialResult::Ok)
        return false;
    return true;
}

// A server speaks first (ser2net offers its options, and greets a second
// client with a refusal); its opening is read before ours goes out, so that
// a refusal is seen even when the server closes before reading us.
SerialResult Negotiate(NetPort* port, SerialError* error) {
    // Up to 250 ms for the server's opening before anything is sent.
    if (!Pump(port, GreetingWaitMs, error)) return error->result;
    if (SaysInUse(port->pending)) return Closed(*port, port->pending, error);
    port->replies.clear();
    // TelnetStart queues our side of the negotiation; CheckTelnetLine then judges the server's
    // answers as they arrive.
    TelnetStart(&port->telnet, &port->replies);
    if (SendAll(port, port->replies.data(), port->replies.size(), NegotiationLimitMs, error) != SerialResult::Ok)
        return SaysInUse(port->pending) ? Closed(*port, port->pending, error) : error->result;
    // The rest of the negotiation gets one 3000 ms deadline, and each pump waits at most for what
    // remains of it.
    const int64_t end = NowMs() + NegotiationLimitMs;
    for (;;) {
        switch (CheckTelnetLine(port->telnet)) {
            case TelnetLineCheck::Settled:
                // Frames that came during the negotiation are old news, as
                // a local port's waiting input is.
                port->pending.clear();
                return SerialResult::Ok;
            case TelnetLineCheck::Refused:
                return SetSerialError(error, SerialResult::NotSerial, 0, "RFC 2217",
                            "the server refuses COM port control; for a raw TCP port use socket://");
            case TelnetLineCheck::Mismatch:
                return SetSerialError(error, SerialResult::Failed, 0, "RFC 2217",
                            "the server did not set 38400 baud, 8 data bits, no parity, 1 stop bit, no flow control");
            case TelnetLineCheck::Waiting: break;
        }
        const int64_t left = end - NowMs();
        if (left <= 0)
            return SetSerialError(error, SerialResult::NotSerial, 0, "RFC 2217",
                        "no answer to the line settings; for a raw TCP port use socket://");
        if (!Pump(port, static_cast<int>(left), error))
            return SaysInUse(port->pending) ? Closed(*port, port->pending, error) : error->result;
    }
}

// A raw server that greets a second client with a refusal says so in its
// first bytes; the unit's frames start otherwise.
SerialResult CheckGreeting(NetPort* port, SerialError* error) {
    // Raw ports get the same short wait; any unit frames that arrive during it are not cleared and
    // stay pending for the first read.
    if (!Pump(port, GreetingWaitMs, error)) return error->result;
    if (SaysInUse(port->pending)) return Closed(*port, port->pending, error);
    return SerialResult::Ok;
}

}  // namespace

SerialResult OpenNetPort(const std::string& name, NetPortPtr* out, SerialError* error) {
    *error = {};
    PortAddress address;
    std::string why;
    if (!ParsePortAddress(name, &address, &why))
        return SetSerialError(error, SerialResult::BadArgument, 0, "", why.c_str());
    // On any failure below, the port's deleter closes the socket as the pointer goes out of scope;
    // *out is set only on success.
    NetPortPtr port(new NetPort);
    port->kind = address.kind;
    if (ConnectSocket(address.host, address.service, ConnectLimitMs, &port->socket, error) != SerialResult::Ok)
        return error->result;
    const SerialResult r =
        address.kind == NetPortKind::Rfc2217 ? Negotiate(port.get(), error) : CheckGreeting(port.get(), error);
    if (r != SerialResult::Ok) return r;
    *out = std::move(port);
    return SerialResult::Ok;
}

SerialResult ReadNetPort(NetPort* port, uint8_t* buffer, size_t capacity, int timeoutMs, size_t* got,
                         SerialError* error) {
    *got = 0;
    // Pumps only when nothing is pending, so data already decoded is returned without waiting.
    if (port->pending.empty() && !Pump(port, timeoutMs, error)) return error->result;
    // A pump may bring only Telnet commands: then nothing is pending and
    // its buffer may not exist yet.
    const size_t n = std::min(capacity, port->pending.size());
    if (n == 0) return SerialResult::Ok;
    std::memcpy(buffer, port->pending.data(), n);
    // What does not fit stays for the next call: with 10 bytes pending and a capacity of 4, it
    // copies 4 and keeps 6.
    port->pending.erase(port->pending.begin(), port->pending.begin() + static_cast<std::ptrdiff_t>(n));
    *got = n;
    return SerialResult::Ok;
}

SerialResult WriteNetPort(NetPort* port, const uint8_t* bytes, size_t count, int timeoutMs, SerialError* error) {
    // Raw ports send the bytes as they are; rfc2217 sends them Telnet-encoded through replies.
    if (port->kind == NetPortKind::Raw) return SendAll(port, bytes, count, timeoutMs, error);
    port->replies.clear();
    TelnetEncodeData(bytes, count, &port->replies);
    return SendAll(port, port->replies.data(), port->replies.size(), timeoutMs, error);
}
