// The unit side of the wire against the program side: whatever state a unit
// reports arrives in the tables exactly, and whatever the program sends the
// unit reads back as meant.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "link/device_codec.h"
#include "link/frame_decoder.h"
#include "link/frame_layout.h"
#include "link/link_state.h"
#include "model/param_tables.h"
#include "tests/fakes.h"
#include "tests/test_support.h"

namespace {

// A small deterministic generator for varied states.
struct Lcg {
    uint32_t s;
    uint32_t Next() { return s = s * 1664525u + 1013904223u; }
    uint32_t Below(uint32_t n) { return (Next() >> 8) % n; }
};

// A random value that the field can carry exactly.
double RandomFieldValue(Lcg& rng, const WireRecord& f) {
    // Two-byte fields draw from 0 to 65535 and one-byte fields from 0 to 255, so every drawn value
    // fits the field it is meant for.
    const uint32_t raw = f.byte == Bytes0And1 ? rng.Below(65536) : rng.Below(256);
    // The conversion turns the raw number into a value the decoder can reproduce. Tenths turns raw
    // 1234 into 123.4, and Negative turns raw 50 into -50.0.
    switch (f.conv) {
        case FieldConv::Tenths: return raw / 10.0;
        case FieldConv::Negative: return -static_cast<double>(raw);
        case FieldConv::None: break;
    }
    // FieldConv::None and any conversion not listed above return the raw number unchanged.
    return raw;
}

// FreshStart resets the shared Unit and the fakes before each test, so no test sees tables,
// history or written frames left by another.
class DeviceCodecTest : public ::testing::Test {
protected:
    void SetUp() override { FreshStart(); }
};

TEST_F(DeviceCodecTest, DualMonoAndStereoStatesArriveExactly) {
    // A fixed seed gives every run the same 100 frames, so a failure can be reproduced.
    Lcg rng{12345};
    for (int function : {FunctionDualMono, FunctionStereo}) {
        for (int round = 0; round < 50; ++round) {
            // Each round starts fresh, so a value left over from the previous round cannot satisfy
            // an expectation by chance.
            FreshStart();
            UnitFrameState s = DefaultState(function);
            // The same DualMonoFields rows fill both dual mono and stereo frames. Where a row
            // lands is decided below by its dualMonoOnly flag.
            for (const WireRecord& f : DualMonoFields) s.settings[f.id] = RandomFieldValue(rng, f);
            // The switch word is kept to 24 bits, the three value bytes a frame word can carry.
            s.switchWord = rng.Next() & 0xFFFFFF;
            s.memoryNumber = 1 + static_cast<int>(rng.Below(16));
            for (char& c : s.memoryName) c = static_cast<char>('A' + rng.Below(26));
            // A blank is forced into the name so a name with a blank inside it is exercised on
            // every round.
            s.memoryName[3] = ' ';
            // Below(17) gives 0 to 16, so the current memory covers 0 as well as the sixteen
            // memory numbers.
            s.currentMemory = static_cast<int>(rng.Below(17));
            Feed(FrameOf(s));

            const int t = function == FunctionDualMono ? TableDualMono : TableStereo;
            for (const WireRecord& f : DualMonoFields) {
                // A dualMonoOnly row is expected in the dual mono table even when the frame
                // reports Stereo. Every other row lands in the table of the reported function.
                const int table = f.dualMonoOnly ? TableDualMono : t;
                // Exact equality is intended here, because RandomFieldValue only produces values
                // the field carries without rounding.
                EXPECT_EQ(FindParam(Unit.tables, table, f.id)->value, s.settings[f.id]) << "id " << f.id;
            }
            for (const WireRecord& b : DualMonoSwitches) {
                const ParamDesc* p = FindParam(Unit.tables, t, b.id);
                if (p == nullptr) continue;  // ALC Link in Stereo
                // The switch record reads 1.0 when any bit of its mask is set in the word, and 0.0
                // otherwise.
                EXPECT_EQ(p->value, (s.switchWord & b.mask) ? 1.0 : 0.0) << "switch " << b.id;
            }
            EXPECT_EQ(Unit.link.switchWord, s.switchWord);
            // Ten characters are compared, and the name is expected in the slot indexed by the
            // reported memory number (1 to 16).
            EXPECT_EQ(std::string(Unit.link.memoryNames[s.memoryNumber], 10), std::string(s.memoryName, 10));
            EXPECT_EQ(Unit.link.currentMemory, s.currentMemory);
        }
    }
}

TEST_F(DeviceCodecTest, AnalyserStatesArriveExactly) {
    Lcg rng{777};
    for (int round = 0; round < 50; ++round) {
        FreshStart();
        FindParam(Unit.tables, TableAnalyser, 44)->value = 1.0;  // instant hold keeps peaks simple
        UnitFrameState s = DefaultState(FunctionAnalyser);
        for (const WireRecord& f : AnalyserFields) s.settings[f.id] = RandomFieldValue(rng, f);
        s.switchWord = rng.Next() & 0xFFFFFF;
        // Band bytes run from 1 to 255, so the expected display values run from (1-255)/2 = -127.0
        // up to 0.0.
        for (uint8_t& b : s.meters.bands) b = static_cast<uint8_t>(1 + rng.Below(255));
        for (uint32_t& l : s.meters.analyserLevel) l = rng.Next() & 0xFFFFFF;
        Feed(FrameOf(s));

        for (const WireRecord& f : AnalyserFields)
            EXPECT_EQ(FindParam(Unit.tables, TableAnalyser, f.id)->value, s.settings[f.id]) << "id " << f.id;
        for (const WireRecord& b : AnalyserSwitches)
            EXPECT_EQ(FindParam(Unit.tables, TableAnalyser, b.id)->value, (s.switchWord & b.mask) ? 1.0 : 0.0);
        // Band n is expected at display id 2n-2, which gives ids 0, 2, 4 and so on. A band byte of
        // 55 should show as (55-255)/2 = -100.0.
        for (int n = 1; n <= BandCount; ++n)
            EXPECT_EQ(FindParam(Unit.tables, TableAnalyserDisplay, 2 * n - 2)->value,
                      (s.meters.bands[n - 1] - 255) / 2.0)
                << "band " << n;
        // The four analyser levels land at the ids listed in AnaLevelIds, each converted by
        // LevelDb from its 24-bit reading.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(FindParam(Unit.tables, TableAnalyserDisplay, AnaLevelIds[i])->value,
                      LevelDb(s.meters.analyserLevel[i]));
    }
}

TEST_F(DeviceCodecTest, FieldNumbersAreClampedToWhatTheFieldCarries) {
    // The third argument picks the two-byte range. With false, 300 is held to 255 and -5 to 0.
    EXPECT_EQ(SettingFieldNumber(300.0, static_cast<int>(FieldConv::None), false), 255u);
    EXPECT_EQ(SettingFieldNumber(-5.0, static_cast<int>(FieldConv::None), false), 0u);
    // A Negative field carries the magnitude, so -50 is sent as 50. A Tenths two-byte field
    // carries ten times the value, so 170 becomes 1700 and 1e9 stops at 65535.
    EXPECT_EQ(SettingFieldNumber(-50.0, static_cast<int>(FieldConv::Negative), false), 50u);
    EXPECT_EQ(SettingFieldNumber(170.0, static_cast<int>(FieldConv::Tenths), true), 1700u);
    EXPECT_EQ(SettingFieldNumber(1e9, static_cast<int>(FieldConv::Tenths), true), 65535u);
}

TEST_F(DeviceCodecTest, HostFramesWithBadMagicOrChecksumAreRejected) {
    // A well-formed eight-byte frame whose command sits at index 3.
    const uint8_t good[8] = {'Q', 'E', 'N', 240, 0, 0, 0, 16};
    ParsedHostFrame p{};
    ASSERT_TRUE(ParseHostFrame(good, 8, &p));
    EXPECT_EQ(p.command, 240);

    uint8_t bad[8];
    std::memcpy(bad, good, 8);
    // Changing only the last byte is enough to make the frame fail.
    bad[7] = 17;
    EXPECT_FALSE(ParseHostFrame(bad, 8, &p));
    std::memcpy(bad, good, 8);
    // Changing the second byte makes the frame fail as well.
    bad[1] = 'X';
    EXPECT_FALSE(ParseHostFrame(bad, 8, &p));
    // A frame one byte short is refused even though every byte it has is good.
    EXPECT_FALSE(ParseHostFrame(good, 7, &p));
}

TEST_F(DeviceCodecTest, EveryParameterCommandReadsBackAsTheProgramMeantIt) {
    for (int function = FunctionDualMono; function <= FunctionAnalyser; ++function) {
        const int table = function;  // tables 1 to 3 belong to functions 1 to 3
        int commands = 0;
        ParamDesc* records = TableByNumber(Unit.tables, table);
        for (int i = 0; i < TableRecordCount(table); ++i) {
            ParamDesc& r = records[i];
            const ParamCommand* c = FindParamCommand(function, r.id);
            // Records with no command are skipped, and so are switch records. Switches travel in
            // the switch word, not as one command per value.
            if (c == nullptr || c->encoding == Encoding::Switch) continue;
            // Each record is tried at its minimum, its maximum and the midpoint between them.
            for (double v : {r.min, r.max, (r.min + r.max) / 2}) {
                // Starting fresh for every value leaves exactly one record pending, which is why
                // exactly one written frame is expected.
                FreshStart();
                Unit.link.deviceFunction = function;
                // Values the panel can produce: whole steps from min.
                const double stepped = r.min + std::floor((v - r.min) / r.step + 1e-9) * r.step;
                TableByNumber(Unit.tables, table)[i].value = stepped;
                // SendPending marks this record as the one BuildAndSendReply should put on the
                // wire.
                TableByNumber(Unit.tables, table)[i].flags = SendPending;
                BuildAndSendReply(Unit);
                ASSERT_EQ(Fake.written.size(), 1u);
                ParsedHostFrame p{};
                ASSERT_TRUE(ParseHostFrame(Fake.written[0].data(), 8, &p));
                // The command byte alone must lead back to the record that was sent.
                const ParamCommand* target = FindCommandTarget(function, p.command);
                ASSERT_NE(target, nullptr) << r.name;
                EXPECT_EQ(target->id, r.id) << r.name;
                // Records with decimals are expected to one decimal place. All others are
                // truncated toward zero, so a stepped -12.7 with no decimals is expected as -12.
                const double expected = r.decimals > 0 ? std::round(stepped * 10) / 10 : std::trunc(stepped);
                EXPECT_NEAR(DecodeCommandValue(target->encoding, p), expected, 1e-9) << r.name << " " << stepped;
                ++commands;
            }
        }
        // This guards against a function whose table matches no command at all, which would
        // otherwise pass without checking anything.
        EXPECT_GT(commands, 0);
    }
}

TEST_F(DeviceCodecTest, RequestsAndSwitchCommandsAreNoParameterTargets) {
    for (int function = FunctionDualMono; function <= FunctionAnalyser; ++function) {
        // None of these command bytes, including the 240 used in the parse test, may resolve to a
        // parameter record.
        for (int cmd : {0, 128, 131, 134, 137, 240, 255}) EXPECT_EQ(FindCommandTarget(function, cmd), nullptr);
        const DeviceRequestCommands r = RequestCommandsFor(function);
        EXPECT_EQ(FindCommandTarget(function, r.boot), nullptr);
    }
}

// Every value byte of a frame and every bit of its switch word means one
// thing. A wrong word or byte in a row would hide a meter, a name character
// or another setting, and overlapping masks would switch two records at
// once; round trips of the settings alone show neither.
TEST_F(DeviceCodecTest, EveryFrameByteAndSwitchBitHasOneMeaning) {
    for (int function : {FunctionDualMono, FunctionAnalyser}) {
        const bool analyser = function == FunctionAnalyser;
        const int words = analyser ? AnalyserFrameWords : DualMonoFrameWords;
        // Each key is a byte offset, 4 * word + byte, and the value names what owns that byte.
        std::map<int, std::string> owner;  // frame offset to what it carries
        const auto claim = [&](int word, int byte, const std::string& what) {
            // Only bytes 0 to 2 of words 1 to words-2 may be claimed. The first and last words of
            // a frame, and byte 3 of every word, carry no values.
            EXPECT_TRUE(word >= 1 && word < words - 1 && byte >= 0 && byte <= 2) << what;
            // emplace refuses an offset that is already owned, and the message then names both
            // owners.
            const auto [at, fresh] = owner.emplace(4 * word + byte, what);
            EXPECT_TRUE(fresh) << what << " and " << at->second << " share word " << word << " byte " << byte;
        };
        const auto claimWord = [&](int word, const std::string& what) {
            for (int byte = 0; byte < 3; ++byte) claim(word, byte, what);
        };
        if (analyser) {
            for (int w : AnaLevelWords) claimWord(w, "a level meter");
            claimWord(AnaWordSwitches, "the switch word");
            for (int k = 0; k < BandWords; ++k) claimWord(AnaWordFirstBand + k, "a band word");
            claimWord(AnaWordQuarterA, "a quarter word");
            claimWord(AnaWordQuarterB, "a quarter word");
        } else {
            for (int w = WordLevelLeft; w <= WordCorrelation; ++w) claimWord(w, "a meter");
            claimWord(WordSwitches, "the switch word");
            // The memory number uses two bytes of one word, its tens byte and its units byte.
            claim(WordMemoryNumber, MemoryTensByte, "the memory number");
            claim(WordMemoryNumber, MemoryUnitsByte, "the memory number");
            for (const ByteRef& b : MemoryNameBytes) claim(b.word, b.byte, "the memory name");
            claim(WordCurrentMemory, CurrentMemoryByte, "the current memory");
        }
        uint32_t bits = 0;
        std::set<int> ids;
        for (const WireRecord& r : WireOf(function)) {
            const std::string what = "id " + std::to_string(r.id);
            // Each record id may have only one row per function.
            EXPECT_TRUE(ids.insert(r.id).second) << what << " has two rows";
            if (r.IsSwitch()) {
                EXPECT_NE(r.mask, 0u) << what;
                // A switch mask must be nonzero and lie inside WordBits. It must also not overlap
                // any mask seen before it, and bits collects the masks as the rows go by.
                EXPECT_EQ(r.mask & ~WordBits, 0u) << what;
                EXPECT_EQ(r.mask & bits, 0u) << what << " shares switch bits";
                bits |= r.mask;
            } else {
                EXPECT_EQ(r.mask, 0u) << what;
                // A Bytes0And1 field claims bytes 0 and 1 of its word, and any other field claims
                // only its one byte.
                claim(r.word, r.byte == Bytes0And1 ? 0 : r.byte, what);
                if (r.byte == Bytes0And1) claim(r.word, 1, what);
            }
        }
    }
}

}  // namespace
