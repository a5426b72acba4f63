// The Telnet side of a serial device server: what reaches the frame
// receiver, what the server is answered, and the line check, whatever
// pieces the network cuts the stream into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ctl/net_port.h"
#include "link/telnet_codec.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace telnet;

// Builds one com-port subnegotiation: IAC SB, the option, the command, then the value with each
// Iac doubled so the receiver reads it as data, then IAC SE. For example, the value {Iac, 0x10}
// goes out as Iac Iac 0x10 before the closing Iac Se.
Bytes Sub(uint8_t command, Bytes value) {
    Bytes b = {Iac, Sb, OptionComPort, command};
    for (uint8_t v : value) {
        b.push_back(v);
        if (v == Iac) b.push_back(Iac);
    }
    b.push_back(Iac);
    b.push_back(Se);
    return b;
}

// The server's answers to the unit's line settings.
Bytes Answers(uint32_t baud = UnitBaudRate) {
    Bytes b;
    // The server answers each setting with its command plus ServerOffset. The baud goes as four
    // bytes, most significant first, so 9600 becomes 0, 0, 0x25, 0x80. The other four answers each
    // carry a single byte.
    for (const Bytes& s : {Sub(ServerOffset + SetBaudRate, {static_cast<uint8_t>(baud >> 24), static_cast<uint8_t>(baud >> 16),
                                                        static_cast<uint8_t>(baud >> 8), static_cast<uint8_t>(baud)}),
                           Sub(ServerOffset + SetDataSize, {8}), Sub(ServerOffset + SetParity, {1}),
                           Sub(ServerOffset + SetStopSize, {1}), Sub(ServerOffset + SetControl, {1})})
        b.insert(b.end(), s.begin(), s.end());
    return b;
}

// Everything TelnetReceive passed on as data and everything it queued as replies, gathered across
// all the pieces.
struct Fed {
    Bytes data, replies;
};

// Feeds `stream` in pieces of `piece` bytes.
Fed FeedInPieces(TelnetState* state, const Bytes& stream, size_t piece) {
    Fed f;
    // The same state is carried from piece to piece, so a command cut between two calls must be
    // resumed. The last piece may be short: 10 bytes in pieces of 4 go as 4, 4 and 2.
    for (size_t i = 0; i < stream.size(); i += piece)
        TelnetReceive(state, stream.data() + i, std::min(piece, stream.size() - i), &f.data, &f.replies);
    return f;
}

TEST(TelnetCodec, DataSurvivesEveryCutAndOptionsNeverReachIt) {
    // A frame full of 0xFF, between a negotiation, a line-state notification
    // and a subnegotiation that itself holds a doubled 0xFF.
    const Bytes unit = {0x37, 0x38, Iac, Iac, 0x00, Iac, 0x41};
    // The 7-byte frame holds three Iac bytes, so it goes on the wire as 10 bytes, after a 3-byte
    // negotiation and the data byte 'Q'.
    Bytes stream = {Iac, Will, OptionSuppressGoAhead, 'Q'};
    for (uint8_t b : unit) {
        stream.push_back(b);
        if (b == Iac) stream.push_back(Iac);
    }
    // The notification's value starts with an Iac, which Sub doubles, so a closing IAC SE must not
    // be taken from inside it.
    const Bytes notify = Sub(ServerOffset + 6, {Iac, 0x10});
    stream.insert(stream.end(), notify.begin(), notify.end());
    stream.push_back('E');
    Bytes expected = {'Q'};
    expected.insert(expected.end(), unit.begin(), unit.end());
    expected.push_back('E');
    // Every piece size from 1 to the whole stream, each with a fresh state, so every cut point
    // falls somewhere inside a doubled Iac, the negotiation and the subnegotiation.
    for (size_t piece = 1; piece <= stream.size(); ++piece) {
        TelnetState state;
        EXPECT_EQ(FeedInPieces(&state, stream, piece).data, expected) << "pieces of " << piece;
    }
}

TEST(TelnetCodec, OutgoingDataDoublesEveryIac) {
    const Bytes answer = {'Q', 'E', 'N', 0x00, Iac, 0x00, 0x00, Iac};
    Bytes wire;
    TelnetEncodeData(answer.data(), answer.size(), &wire);
    // Two Iac bytes in 8 give 10 bytes on the wire, and the zero bytes pass unchanged.
    EXPECT_EQ(wire, (Bytes{'Q', 'E', 'N', 0x00, Iac, Iac, 0x00, 0x00, Iac, Iac}));
}

TEST(TelnetCodec, NegotiatesLikeSer2netAndRefusesUnknownOptionsOnce) {
    TelnetState state;
    // ser2net's opening, as it sends it.
    const Bytes opening = {Iac, Will, 3, Iac, Do, 3, Iac, Will, 1, Iac, Dont, 1, Iac, Do, 0, Iac, Will, 0, Iac, Do, 44};
    // Pieces of 2 split most of these 3-byte commands across two calls.
    Fed f = FeedInPieces(&state, opening, 2);
    EXPECT_TRUE(f.data.empty());
    const std::string replies(f.replies.begin(), f.replies.end());
    EXPECT_NE(replies.find(std::string{char(Iac), char(Dont), 1}), std::string::npos) << "echo refused";
    EXPECT_NE(replies.find(std::string{char(Iac), char(Will), char(OptionComPort)}), std::string::npos);
    // The request carries the plain SetBaudRate command, without ServerOffset, and its four baud
    // bytes follow most significant first.
    EXPECT_NE(replies.find(std::string{char(Iac), char(Sb), char(OptionComPort), char(SetBaudRate), 0, 0, char(0x96), 0}),
              std::string::npos)
        << "38400 baud asked for";
    // Our own opening adds nothing that was settled already.
    Bytes start;
    // The state records what the server's opening already settled, so our own opening has nothing
    // left to send.
    TelnetStart(&state, &start);
    EXPECT_TRUE(start.empty());
    // The same offer again, and an unknown option twice: no loop.
    f = FeedInPieces(&state, {Iac, Do, 44, Iac, Will, 3, Iac, Do, 24, Iac, Do, 24}, 1);
    EXPECT_EQ(f.replies, (Bytes{Iac, Wont, 24}));
}

TEST(TelnetCodec, LineCheckFollowsTheServersAnswers) {
    const Bytes all = Answers();
    // Sub with a one-byte value is 4 + 1 + 2 = 7 bytes, so cutting it off leaves only the last
    // answer missing.
    const size_t controlAnswer = 7;  // IAC SB 44 105 1 IAC SE
    struct Case {
        Bytes stream;
        TelnetLineCheck check;
    } cases[] = {
        {{}, TelnetLineCheck::Waiting},
        {Answers(), TelnetLineCheck::Settled},
        {Answers(9600), TelnetLineCheck::Mismatch},
        {{Iac, Dont, OptionComPort}, TelnetLineCheck::Refused},
        {Bytes(all.begin(), all.end() - controlAnswer), TelnetLineCheck::Waiting},
    };
    for (const Case& c : cases) {
        TelnetState state;
        FeedInPieces(&state, c.stream, 3);
        // The verdict depends only on the state the answers left: nothing yet means Waiting, a
        // DONT for the option means Refused, and a baud other than UnitBaudRate means Mismatch.
        EXPECT_EQ(CheckTelnetLine(state), c.check);
    }
}

// The scheme matches whatever its case. An IPv6 host must be bracketed and is returned without the
// brackets. The port must be present, all digits, and from 1 to 65535.
TEST(PortAddress, UrlFormsAndTheirRefusals) {
    struct Case {
        const char* name;
        bool ok;
        NetPortKind kind;
        const char* host;
        const char* service;
    } cases[] = {
        {"socket://127.0.0.1:4001", true, NetPortKind::Raw, "127.0.0.1", "4001"},
        {"RFC2217://rack-a.studio:7000", true, NetPortKind::Rfc2217, "rack-a.studio", "7000"},
        {"socket://[::1]:4001", true, NetPortKind::Raw, "::1", "4001"},
        {"socket://::1:4001", false, {}, "", ""},
        {"socket://host", false, {}, "", ""},
        {"socket://:4001", false, {}, "", ""},
        {"socket://host:0", false, {}, "", ""},
        {"socket://host:65536", false, {}, "", ""},
        {"socket://host:40x1", false, {}, "", ""},
        {"rfc2217://[::1]", false, {}, "", ""},
    };
    for (const Case& c : cases) {
        PortAddress a;
        std::string why;
        // ASSERT, so a wrong verdict stops the loop before the fields of a failed parse are
        // compared.
        ASSERT_EQ(ParsePortAddress(c.name, &a, &why), c.ok) << c.name << ": " << why;
        // True for every name here, refused ones too, so this check tells network names from
        // device paths without validating them.
        EXPECT_TRUE(IsNetworkPortName(c.name));
        if (!c.ok) {
            EXPECT_FALSE(why.empty());
            continue;
        }
        EXPECT_EQ(a.kind, c.kind) << c.name;
        EXPECT_EQ(a.host, c.host) << c.name;
        EXPECT_EQ(a.service, c.service) << c.name;
    }
    EXPECT_FALSE(IsNetworkPortName("/dev/ttyUSB0"));
    EXPECT_FALSE(IsNetworkPortName("COM3"));
}

}  // namespace
