// Serial ports reached over the network: a serial device server or ser2net
// in front of the unit's port, named as URLs the way serial tools name them:
//   socket://HOST:PORT    raw TCP (ser2net's tcp accepter, a device server
//                         in TCP server mode): the unit's bytes as they are
//   rfc2217://HOST:PORT   Telnet with COM port control: the tool sets the
//                         remote port to 38400 8N1 without flow control and
//                         checks the server's answer
// HOST is a name, an IPv4 address or an IPv6 address in brackets
// ("[::1]:4001"). The port layer opens these through the same calls as a
// local port (ctl/serial_port.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ctl/serial_port.h"

enum class NetPortKind { Raw, Rfc2217 };

struct PortAddress {
    NetPortKind kind = NetPortKind::Raw;
    std::string host;
    std::string service;  // the TCP port, 1 to 65535, as text
};

// True for a name that starts with one of the URL schemes, whether or not
// the rest is well formed (so that a slip is refused, not taken as a device
// path).
bool IsNetworkPortName(const std::string& name);
// The address of a network port name; false with the reason otherwise.
bool ParsePortAddress(const std::string& name, PortAddress* address, std::string* why);

struct NetPort;
struct NetPortCloser {
    void operator()(NetPort* port) const;
};
using NetPortPtr = std::unique_ptr<NetPort, NetPortCloser>;

// Connects (within the connect limit), sets TCP_NODELAY, and for rfc2217
// negotiates the line settings. A server that closes the connection at once
// saying its port is in use (ser2net does so for a second client) gives Busy.
SerialResult OpenNetPort(const std::string& name, NetPortPtr* port, SerialError* error);
SerialResult ReadNetPort(NetPort* port, uint8_t* buffer, size_t capacity, int timeoutMs, size_t* got,
                         SerialError* error);
SerialResult WriteNetPort(NetPort* port, const uint8_t* bytes, size_t count, int timeoutMs, SerialError* error);
