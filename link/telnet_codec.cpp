/*
 * Splits a Telnet byte stream from the server into payload bytes and protocol commands, and
 * negotiates the options the link needs, including the COM port control option. TelnetStart makes
 * our opening offers. TelnetReceive walks each byte through the phase kept in TelnetState, writing
 * payload to `data` and our replies to `out`. Once the server accepts the COM port option, the
 * line settings go out once, and the server's answers are gathered in s->line. CheckTelnetLine
 * judges those answers. All progress lives in TelnetState, so a command split across two reads is
 * finished on the next call.
 */
#include "link/telnet_codec.h"

using namespace telnet;

namespace {

// Each bit records that the server has answered one of the five line settings; the check waits
// until all five are set.
enum LineBit : uint32_t { BaudBit = 1, DataSizeBit = 2, ParityBit = 4, StopBit = 8, ControlBit = 16 };
constexpr uint32_t AllLineBits = BaudBit | DataSizeBit | ParityBit | StopBit | ControlBit;
// The baud rate travels as four bytes, most significant first.
constexpr size_t BaudBytes = 4;

// Options we agree to perform on our side when the server asks with DO; on the server's side only
// binary and suppress go-ahead are accepted.
bool LocalSupported(uint8_t option) {
    return option == OptionBinary || option == OptionSuppressGoAhead || option == OptionComPort;
}
bool RemoteSupported(uint8_t option) { return option == OptionBinary || option == OptionSuppressGoAhead; }

void Put(std::vector<uint8_t>* out, uint8_t verb, uint8_t option) {
    out->push_back(Iac);
    out->push_back(verb);
    out->push_back(option);
}

// IAC SB COM-PORT-OPTION command value... IAC SE, the value's 0xFF doubled.
void PutComPort(std::vector<uint8_t>* out, uint8_t command, const uint8_t* value, size_t size) {
    out->push_back(Iac);
    out->push_back(Sb);
    out->push_back(OptionComPort);
    out->push_back(command);
    TelnetEncodeData(value, size, out);
    out->push_back(Iac);
    out->push_back(Se);
}

// settingsSent keeps a repeated DO COM-PORT from sending the settings again. For example, a rate
// of 38400 (0x9600) goes out as 00 00 96 00.
void PutLineSettings(TelnetState* s, std::vector<uint8_t>* out) {
    if (s->settingsSent) return;
    s->settingsSent = true;
    const uint8_t baud[BaudBytes] = {static_cast<uint8_t>(UnitBaudRate >> 24), static_cast<uint8_t>(UnitBaudRate >> 16),
                                     static_cast<uint8_t>(UnitBaudRate >> 8), static_cast<uint8_t>(UnitBaudRate)};
    PutComPort(out, SetBaudRate, baud, BaudBytes);
    PutComPort(out, SetDataSize, &UnitDataSize, 1);
    PutComPort(out, SetParity, &ParityNone, 1);
    PutComPort(out, SetStopSize, &StopBitsOne, 1);
    PutComPort(out, SetControl, &NoFlowControl, 1);
}

// One negotiation verb from the server, answered so that no exchange loops:
// an acknowledgement of what we asked for is not answered again, and an
// option we do not know is refused once.
void Negotiate(TelnetState* s, uint8_t verb, uint8_t option, std::vector<uint8_t>* out) {
    switch (verb) {
        case Do:
            // The refused flag limits the refusal to one WONT, however often the server repeats
            // its DO.
            if (!LocalSupported(option)) {
                if (!s->refused[option]) Put(out, Wont, option);
                s->refused[option] = true;
                return;
            }
            // When localAsked is set, this DO answers our own WILL, so sending WILL again would
            // start a loop.
            if (!s->localOn[option] && !s->localAsked[option]) Put(out, Will, option);
            s->localOn[option] = true;
            s->localAsked[option] = false;
            if (option == OptionComPort) PutLineSettings(s, out);
            return;
        case Dont:
            if (s->localOn[option]) Put(out, Wont, option);
            s->localOn[option] = false;
            s->localAsked[option] = false;
            // Once this is set, CheckTelnetLine reports Refused from then on.
            if (option == OptionComPort) s->comPortRefused = true;
            return;
        case Will:
            if (!RemoteSupported(option)) {
                if (!s->refused[option]) Put(out, Dont, option);
                s->refused[option] = true;
                return;
            }
            if (!s->remoteOn[option] && !s->remoteAsked[option]) Put(out, Do, option);
            s->remoteOn[option] = true;
            s->remoteAsked[option] = false;
            return;
        case Wont:
            if (s->remoteOn[option]) Put(out, Dont, option);
            s->remoteOn[option] = false;
            s->remoteAsked[option] = false;
            return;
        default: return;
    }
}

// A complete subnegotiation in s->sub (option first). Only the COM port
// option's answers to our settings are kept; notifications of line and
// modem state, and every other option, are read and dropped.
void Subnegotiation(TelnetState* s) {
    // A usable answer holds at least the option, a command and one value byte; an overlong one is
    // dropped whole. The server's answers carry our command codes plus ServerOffset.
    if (s->subTooLong || s->subSize < 3 || s->sub[0] != OptionComPort) return;
    const uint8_t command = s->sub[1];
    const uint8_t* value = s->sub + 2;
    const size_t size = s->subSize - 2;
    TelnetLineReport& line = s->line;
    switch (command) {
        case ServerOffset + SetBaudRate:
            if (size < BaudBytes) return;
            line.baudRate = static_cast<uint32_t>(value[0]) << 24 | static_cast<uint32_t>(value[1]) << 16 |
                            static_cast<uint32_t>(value[2]) << 8 | value[3];
            line.seen |= BaudBit;
            return;
        case ServerOffset + SetDataSize: line.dataSize = value[0]; line.seen |= DataSizeBit; return;
        case ServerOffset + SetParity: line.parity = value[0]; line.seen |= ParityBit; return;
        case ServerOffset + SetStopSize: line.stopSize = value[0]; line.seen |= StopBit; return;
        case ServerOffset + SetControl:
            // The first control answer is the one to our flow control request.
            if ((line.seen & ControlBit) == 0) line.control = value[0];
            line.seen |= ControlBit;
            return;
        default: return;
    }
}

}  // namespace

// Marking the option as asked makes the server's acknowledgement close the exchange instead of
// drawing a further reply.
void TelnetStart(TelnetState* s, std::vector<uint8_t>* out) {
    // What the server offered already (its opening came first) is on.
    for (const uint8_t option : {OptionComPort, OptionBinary}) {
        if (s->localOn[option]) continue;
        Put(out, Will, option);
        s->localAsked[option] = true;
    }
    for (const uint8_t option : {OptionBinary, OptionSuppressGoAhead}) {
        if (s->remoteOn[option]) continue;
        Put(out, Do, option);
        s->remoteAsked[option] = true;
    }
}

// For example, 41 FF FF 42 yields data 41 FF 42. A lone FF at the end of one call leaves the phase
// at Command, and the next call carries on from there.
void TelnetReceive(TelnetState* s, const uint8_t* bytes, size_t count, std::vector<uint8_t>* data,
                   std::vector<uint8_t>* out) {
    using Phase = TelnetState::Phase;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        switch (s->phase) {
            case Phase::Data:
                if (b == Iac) s->phase = Phase::Command;
                else data->push_back(b);
                break;
            case Phase::Command:
                if (b == Iac) {
                    data->push_back(Iac);
                    s->phase = Phase::Data;
                } else if (b >= Will && b <= Dont) {
                    s->verb = b;
                    s->phase = Phase::Option;
                } else if (b == Sb) {
                    s->subSize = 0;
                    s->subTooLong = false;
                    s->phase = Phase::Sub;
                } else {
                    s->phase = Phase::Data;  // NOP, go-ahead and the like carry nothing for us
                }
                break;
            case Phase::Option:
                Negotiate(s, s->verb, b, out);
                s->phase = Phase::Data;
                break;
            case Phase::Sub:
                if (b == Iac) {
                    s->phase = Phase::SubCommand;
                } else if (s->subSize < SubnegotiationCapacity) {
                    s->sub[s->subSize++] = b;
                } else {
                    s->subTooLong = true;
                }
                break;
            case Phase::SubCommand:
                if (b == Iac) {  // a doubled 0xFF inside the subnegotiation
                    if (s->subSize < SubnegotiationCapacity) s->sub[s->subSize++] = Iac;
                    else s->subTooLong = true;
                    s->phase = Phase::Sub;
                } else if (b == Se) {
                    Subnegotiation(s);
                    s->phase = Phase::Data;
                } else {
                    // A command inside a subnegotiation is a broken sequence:
                    // drop what was gathered and read on as data.
                    s->phase = Phase::Data;
                }
                break;
        }
    }
}

// Appends to `out` without clearing it; 01 FF 02 becomes 01 FF FF 02.
void TelnetEncodeData(const uint8_t* bytes, size_t count, std::vector<uint8_t>* out) {
    for (size_t i = 0; i < count; ++i) {
        out->push_back(bytes[i]);
        if (bytes[i] == Iac) out->push_back(Iac);
    }
}

// A refusal outranks everything else. Until all five answers are in, the result is Waiting. After
// that, any single value that differs from the request, such as a different baud rate, gives
// Mismatch.
TelnetLineCheck CheckTelnetLine(const TelnetState& s) {
    if (s.comPortRefused) return TelnetLineCheck::Refused;
    const TelnetLineReport& line = s.line;
    if ((line.seen & AllLineBits) != AllLineBits) return TelnetLineCheck::Waiting;
    const bool same = line.baudRate == UnitBaudRate && line.dataSize == UnitDataSize && line.parity == ParityNone &&
                      line.stopSize == StopBitsOne && line.control == NoFlowControl;
    return same ? TelnetLineCheck::Settled : TelnetLineCheck::Mismatch;
}
