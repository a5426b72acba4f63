// Telnet with the COM port control option, as serial device servers speak
// it (ser2net's telnet(rfc2217) accepter, Moxa, Lantronix): the unit's
// bytes travel as Telnet data, so every 0xFF is doubled on the wire, and
// option negotiation and subnegotiation travel in between. The codec keeps
// them apart: data goes to the frame receiver, negotiation is answered or
// refused here, and the server's answers to our line settings are kept so
// that the port can check them.
//
// Portable and byte-at-a-time: a sequence split across reads (an IAC at the
// end of one, its command at the start of the next; a subnegotiation over
// several) is completed by the next call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace telnet {

inline constexpr uint8_t Iac = 255;
inline constexpr uint8_t Dont = 254;
inline constexpr uint8_t Do = 253;
inline constexpr uint8_t Wont = 252;
inline constexpr uint8_t Will = 251;
inline constexpr uint8_t Sb = 250;
inline constexpr uint8_t Se = 240;

inline constexpr uint8_t OptionBinary = 0;
inline constexpr uint8_t OptionSuppressGoAhead = 3;
inline constexpr uint8_t OptionComPort = 44;

// COM port option commands, client to server; the server answers each with
// the same command plus ServerOffset and the value now in force.
inline constexpr uint8_t SetBaudRate = 1;
inline constexpr uint8_t SetDataSize = 2;
inline constexpr uint8_t SetParity = 3;
inline constexpr uint8_t SetStopSize = 4;
inline constexpr uint8_t SetControl = 5;
inline constexpr uint8_t ServerOffset = 100;

inline constexpr uint32_t UnitBaudRate = 38400;
inline constexpr uint8_t UnitDataSize = 8;
inline constexpr uint8_t ParityNone = 1;
inline constexpr uint8_t StopBitsOne = 1;
inline constexpr uint8_t NoFlowControl = 1;

// The longest subnegotiation kept; longer ones (none that we read is) are
// skipped to their end.
inline constexpr size_t SubnegotiationCapacity = 64;

}  // namespace telnet

// The line settings a server reported, one bit per setting in `seen`.
struct TelnetLineReport {
    uint32_t seen = 0;
    uint32_t baudRate = 0;
    uint8_t dataSize = 0;
    uint8_t parity = 0;
    uint8_t stopSize = 0;
    uint8_t control = 0;
};

struct TelnetState {
    enum class Phase : uint8_t { Data, Command, Option, Sub, SubCommand };
    Phase phase = Phase::Data;
    uint8_t verb = 0;  // WILL, WONT, DO or DONT while Phase::Option
    // Per option: what we do (our WILL taken), what the server does (its WILL
    // taken), and a refusal we sent, so that no option is answered twice.
    bool localOn[256] = {};
    bool remoteOn[256] = {};
    bool localAsked[256] = {};
    bool remoteAsked[256] = {};
    bool refused[256] = {};
    uint8_t sub[telnet::SubnegotiationCapacity] = {};
    size_t subSize = 0;
    bool subTooLong = false;
    // The server said DONT to the COM port option: it cannot set the line.
    bool comPortRefused = false;
    bool settingsSent = false;
    TelnetLineReport line;
};

// What a client says first: it offers the COM port option and binary
// transmission both ways, and asks the server to suppress go-ahead.
void TelnetStart(TelnetState* state, std::vector<uint8_t>* toServer);

// Feeds bytes from the server. Data bytes (0xFF undoubled) are appended to
// `data`; answers to the server's negotiation, and our line settings once
// the server takes the COM port option, to `toServer`.
void TelnetReceive(TelnetState* state, const uint8_t* bytes, size_t count, std::vector<uint8_t>* data,
                   std::vector<uint8_t>* toServer);

// Appends data bytes for the wire, every 0xFF doubled.
void TelnetEncodeData(const uint8_t* bytes, size_t count, std::vector<uint8_t>* toServer);

enum class TelnetLineCheck {
    Waiting,   // not every setting has been answered yet
    Settled,   // the server reported 38400 8N1 without flow control
    Refused,   // it refused the COM port option
    Mismatch,  // it answered with another setting
};
TelnetLineCheck CheckTelnetLine(const TelnetState& state);
