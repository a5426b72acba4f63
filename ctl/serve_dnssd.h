// DNS-SD for `qiv72ctl serve`: each unit announced as an _http._tcp
// service "QIV-72 NAME" (through the Avahi daemon on Linux, the system's
// DnsServiceRegister on Windows 10 and later), so that a tablet's browser
// or a service browser finds it without an address.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DnsSdAnnouncer {
public:
    // What the announcer has to say (on its own thread): announced, a name
    // taken by another service, no daemon.
    using Say = void (*)(const std::string& text);

    DnsSdAnnouncer();
    ~DnsSdAnnouncer();
    DnsSdAnnouncer(const DnsSdAnnouncer&) = delete;
    DnsSdAnnouncer& operator=(const DnsSdAnnouncer&) = delete;

    // Announces `names` (one service each, "unit=N" in its text) on `port`
    // for as long as the announcer lives; a daemon that is not running yet
    // is waited for. False with the reason when the system's DNS-SD cannot
    // be used at all (no Avahi; a Windows without DnsServiceRegister).
    bool Start(uint16_t port, const std::vector<std::string>& names, Say say, std::string* error);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// The service name of a unit: "QIV-72 " and its name, cut to the 63 bytes
// DNS-SD takes (at a character's start).
std::string DnsSdServiceName(const std::string& unitName);
// Whether an address reaches beyond this computer (not 127.x or ::1).
bool ListensBeyondLoopback(const std::string& address);
