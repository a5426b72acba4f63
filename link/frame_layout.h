// The wire protocol in one place: where the unit puts each switch and
// setting in its frames, how the raw number converts, and the host command
// that sets it. The decoders, the encoder, the unit side (simulator, tests)
// and qiv72ctl all read these rows; a record changes here and nowhere else.
#pragma once

#include <array>
#include <iterator>
#include <cstddef>
#include <cstdint>

#include "link/frame_receiver.h"
#include "link/link_state.h"
#include "model/param_ids.h"

// How the raw number of a frame field becomes the record's value.
enum class FieldConv { None, Tenths, Negative };

// How a record's value goes into the three value bytes of a host frame.
enum class Encoding { Byte, TenthsByte, TenthsWord, Signed24, Switch };

inline constexpr int NoCommand = -1;
// The byte of a field that is the 16-bit number of value bytes 0 and 1.
inline constexpr int Bytes0And1 = -1;
// Every frame word carries 24 bits; so does the switch word.
inline constexpr uint32_t WordBits = 0xFFFFFFu;

// One record as the wire carries it. Switches are bits of the switch word
// (`mask`) and have no field of their own; settings are a field (`word`,
// `byte`, `conv`) and have no mask.
struct WireRecord {
    int id;
    int word;
    int byte;  // 0 to 2, or Bytes0And1
    FieldConv conv;
    Encoding encoding;
    uint32_t mask;
    int command;        // Dual Mono's command (the Analyser's in its rows)
    int stereoCommand;  // NoCommand where Stereo lacks the record; unused in Analyser rows
    bool dualMonoOnly;  // right-channel settings: always into the Dual Mono table

    constexpr bool IsSwitch() const { return encoding == Encoding::Switch; }
};

namespace wire_rows {
constexpr WireRecord Switch(int id, uint32_t mask) {
    return {id, 0, 0, FieldConv::None, Encoding::Switch, mask, 0, 0, false};
}
// A switch Stereo lacks: its bits in a Stereo frame change no record.
constexpr WireRecord DualMonoSwitch(int id, uint32_t mask) {
    return {id, 0, 0, FieldConv::None, Encoding::Switch, mask, 0, NoCommand, false};
}
constexpr WireRecord Field(int id, int word, int byte, FieldConv conv, Encoding encoding, int command,
                           int stereoCommand = NoCommand, bool dualMonoOnly = false) {
    return {id, word, byte, conv, encoding, 0, command, stereoCommand, dualMonoOnly};
}
// A right-channel setting: only Dual Mono commands it, and Stereo frames
// report it into the Dual Mono table.
constexpr WireRecord Right(int id, int word, int byte, FieldConv conv, Encoding encoding, int command) {
    return Field(id, word, byte, conv, encoding, command, NoCommand, true);
}
}  // namespace wire_rows

// Dual Mono and Stereo frames, in decoding order: the switch bits, then the
// settings.
inline constexpr WireRecord DualMonoWire[] = {
    wire_rows::Switch(61, 0x1),              // Full Bypass
    wire_rows::Switch(8, 0x6),               // Expander On/Off
    wire_rows::Switch(17, 0x8),              // Expander Link L/R
    wire_rows::Switch(5, 0x30),              // Low Cut On/Off
    wire_rows::Switch(1, 0x40),              // Phase Invert Left
    wire_rows::Switch(3, 0x80),              // Phase Invert Right
    wire_rows::Switch(18, 0x300),            // NLC On/Off
    wire_rows::Switch(4, 0x800),             // M/S Processing
    wire_rows::Switch(21, 0x3000),           // Delay On/Off
    wire_rows::Switch(34, 0xC000),           // ALC On/Off
    wire_rows::DualMonoSwitch(41, 0x10000),  // ALC Link L/R
    wire_rows::Switch(52, 0x20000),          // Meter Input/Output
    wire_rows::Switch(24, 0xC0000),          // De-esser On/Off
    wire_rows::Switch(33, 0x100000),         // De-esser Key Listen
    wire_rows::Switch(65, 0x200000),         // Word Clock Out Enable
    // id, word, byte, conversion, encoding, Dual Mono command, Stereo command
    wire_rows::Field(22, 18, Bytes0And1, FieldConv::Tenths,   Encoding::TenthsWord, 19, 14),  // Delay Time Left
    wire_rows::Field(23, 19, Bytes0And1, FieldConv::Tenths,   Encoding::TenthsWord, 20, 15),  // Delay Time Right
    wire_rows::Field(0,  20, 1,          FieldConv::None,     Encoding::Byte,       2,  2),   // Input Select Left
    wire_rows::Field(2,  20, 0,          FieldConv::None,     Encoding::Byte,       4,  4),   // Input Select Right
    wire_rows::Field(6,  21, 1,          FieldConv::None,     Encoding::Byte,       7,  7),   // Low Cut Frequency Left
    wire_rows::Field(66, 22, 0,          FieldConv::None,     Encoding::Byte,       15, 11),  // Expander Attack Slow
    wire_rows::Right(7,  22, 1,          FieldConv::None,     Encoding::Byte,       8),       // Low Cut Frequency Right
    wire_rows::Field(9,  23, 1,          FieldConv::Negative, Encoding::Signed24,   9,  8),   // Expander Threshold Left
    wire_rows::Field(10, 23, 0,          FieldConv::Tenths,   Encoding::TenthsByte, 10, 9),   // Expander Ratio Left
    wire_rows::Field(11, 24, 1,          FieldConv::Tenths,   Encoding::TenthsByte, 11, 10),  // Expander Release Left
    wire_rows::Right(13, 24, 0,          FieldConv::Negative, Encoding::Signed24,   12),      // Expander Threshold Right
    wire_rows::Right(14, 25, 1,          FieldConv::Tenths,   Encoding::TenthsByte, 13),      // Expander Ratio Right
    wire_rows::Right(15, 25, 0,          FieldConv::Tenths,   Encoding::TenthsByte, 14),      // Expander Release Right
    wire_rows::Field(19, 26, 1,          FieldConv::None,     Encoding::Byte,       17, 13),  // NLC Gain Left
    wire_rows::Right(20, 26, 0,          FieldConv::None,     Encoding::Byte,       18),      // NLC Gain Right
    wire_rows::Field(25, 29, 1,          FieldConv::Tenths,   Encoding::TenthsByte, 22, 17),  // De-esser Frequency Left
    wire_rows::Field(26, 29, 0,          FieldConv::Tenths,   Encoding::TenthsByte, 23, 18),  // De-esser Q Left
    wire_rows::Field(27, 30, 1,          FieldConv::Negative, Encoding::Signed24,   24, 19),  // De-esser Ratio Left
    wire_rows::Right(29, 30, 0,          FieldConv::Tenths,   Encoding::TenthsByte, 25),      // De-esser Frequency Right
    wire_rows::Right(30, 31, 1,          FieldConv::Tenths,   Encoding::TenthsByte, 26),      // De-esser Q Right
    wire_rows::Right(31, 31, 0,          FieldConv::Negative, Encoding::Signed24,   27),      // De-esser Ratio Right
    wire_rows::Field(35, 32, 1,          FieldConv::None,     Encoding::Byte,       28, 20),  // ALC Maximum Gain Left
    wire_rows::Field(62, 32, 0,          FieldConv::None,     Encoding::Byte,       29, 21),  // ALC Headroom Left
    wire_rows::Field(36, 33, 1,          FieldConv::Tenths,   Encoding::TenthsByte, 30, 22),  // ALC Rise Time Left
    wire_rows::Right(38, 33, 0,          FieldConv::None,     Encoding::Byte,       31),      // ALC Maximum Gain Right
    wire_rows::Right(63, 34, 1,          FieldConv::None,     Encoding::Byte,       32),      // ALC Headroom Right
    wire_rows::Right(39, 34, 0,          FieldConv::Tenths,   Encoding::TenthsByte, 33),      // ALC Rise Time Right
    wire_rows::Field(56, 35, 1,          FieldConv::None,     Encoding::Byte,       35, 23),  // Channel Status
    wire_rows::Field(55, 35, 0,          FieldConv::None,     Encoding::Byte,       36, 24),  // Sample Rate
    wire_rows::Field(57, 36, 1,          FieldConv::None,     Encoding::Byte,       37, 25),  // Audio Wordlength
    wire_rows::Field(58, 36, 0,          FieldConv::None,     Encoding::Byte,       38, 26),  // Dither
    wire_rows::Field(53, 37, 1,          FieldConv::Tenths,   Encoding::TenthsByte, 40, 28),  // Level Meter Peak Hold
    wire_rows::Field(54, 37, 0,          FieldConv::None,     Encoding::Byte,       41, 29),  // Level Meter Release
};

// Analyser frames, in decoding order.
inline constexpr WireRecord AnalyserWire[] = {
    wire_rows::Switch(1, 0x40),       // Phase Invert Left
    wire_rows::Switch(3, 0x80),       // Phase Invert Right
    wire_rows::Switch(61, 0x1),       // Full Bypass
    wire_rows::Switch(4, 0x800),      // M/S Processing
    wire_rows::Switch(52, 0x20000),   // Meter Input/Output
    wire_rows::Switch(65, 0x200000),  // Word Clock Out Enable
    // id, word, byte, conversion, encoding, command
    wire_rows::Field(0,  7,  1, FieldConv::None,   Encoding::Byte,       2),   // Input Select Left
    wire_rows::Field(2,  7,  0, FieldConv::None,   Encoding::Byte,       4),   // Input Select Right
    wire_rows::Field(33, 8,  1, FieldConv::None,   Encoding::Byte,       7),   // Analyser Type Select
    wire_rows::Field(34, 8,  0, FieldConv::None,   Encoding::Byte,       8),   // Analyser Input Select
    wire_rows::Field(38, 9,  1, FieldConv::None,   Encoding::Byte,       9),   // Analyser Top Level
    wire_rows::Field(35, 9,  0, FieldConv::None,   Encoding::Byte,       10),  // Analyser Rise Time
    wire_rows::Field(36, 10, 1, FieldConv::Tenths, Encoding::TenthsByte, 11),  // Analyser Release Time
    wire_rows::Field(56, 10, 0, FieldConv::None,   Encoding::Byte,       12),  // Channel Status
    wire_rows::Field(55, 11, 1, FieldConv::None,   Encoding::Byte,       13),  // Sample Rate
    wire_rows::Field(57, 11, 0, FieldConv::None,   Encoding::Byte,       14),  // Audio Wordlength
    wire_rows::Field(58, 12, 1, FieldConv::None,   Encoding::Byte,       15),  // Dither
    wire_rows::Field(53, 12, 0, FieldConv::Tenths, Encoding::TenthsByte, 17),  // Level Meter Peak Hold
    wire_rows::Field(54, 13, 1, FieldConv::None,   Encoding::Byte,       18),  // Level Meter Release
};

// The switch rows and the setting rows of a table, picked out at compile
// time so that the decoders walk only what each step needs.
namespace wire_rows {
template <size_t N>
constexpr size_t CountOf(const WireRecord (&rows)[N], bool switches) {
    size_t n = 0;
    for (const WireRecord& r : rows)
        if (r.IsSwitch() == switches) ++n;
    return n;
}
template <size_t K, size_t N>
constexpr std::array<WireRecord, K> Pick(const WireRecord (&rows)[N], bool switches) {
    std::array<WireRecord, K> out{};
    size_t k = 0;
    for (const WireRecord& r : rows)
        if (r.IsSwitch() == switches) out[k++] = r;
    return out;
}
}  // namespace wire_rows

inline constexpr auto DualMonoSwitches =
    wire_rows::Pick<wire_rows::CountOf(DualMonoWire, true)>(DualMonoWire, true);
inline constexpr auto DualMonoFields =
    wire_rows::Pick<wire_rows::CountOf(DualMonoWire, false)>(DualMonoWire, false);
inline constexpr auto AnalyserSwitches =
    wire_rows::Pick<wire_rows::CountOf(AnalyserWire, true)>(AnalyserWire, true);
inline constexpr auto AnalyserFields =
    wire_rows::Pick<wire_rows::CountOf(AnalyserWire, false)>(AnalyserWire, false);

// A run of rows, for code that serves every function.
struct WireRows {
    const WireRecord* first;
    size_t count;
    const WireRecord* begin() const { return first; }
    const WireRecord* end() const { return first + count; }
};

// The rows of a function's frames (the Dual Mono rows serve Stereo too).
inline WireRows WireOf(int function) {
    return function == FunctionAnalyser ? WireRows{AnalyserWire, std::size(AnalyserWire)}
                                        : WireRows{DualMonoWire, std::size(DualMonoWire)};
}
inline WireRows SwitchesOf(int function) {
    return function == FunctionAnalyser ? WireRows{AnalyserSwitches.data(), AnalyserSwitches.size()}
                                        : WireRows{DualMonoSwitches.data(), DualMonoSwitches.size()};
}
inline WireRows FieldsOf(int function) {
    return function == FunctionAnalyser ? WireRows{AnalyserFields.data(), AnalyserFields.size()}
                                        : WireRows{DualMonoFields.data(), DualMonoFields.size()};
}

// The switch word bits of switch `id` in `rows`; 0 when it is no switch there.
template <size_t N>
constexpr uint32_t SwitchMaskOf(const WireRecord (&rows)[N], int id) {
    for (const WireRecord& r : rows)
        if (r.IsSwitch() && r.id == id) return r.mask;
    return 0;
}

// Words of a Dual Mono or Stereo frame.
inline constexpr int WordLevelLeft = 1, WordLevelRight = 2, WordExpanderLeft = 3,
                     WordExpanderRight = 4, WordDeesserLeft = 5, WordDeesserRight = 6,
                     WordAlcLeft = 7, WordAlcRight = 8, WordPeakLeft = 9, WordPeakRight = 10,
                     WordCorrelation = 11, WordMemoryNumber = 12, WordSwitches = 17,
                     WordCurrentMemory = 38;
inline constexpr int DualMonoFrameWords = DualMonoFrameBytes / 4;
// The memory number as two digit characters in its word.
inline constexpr int MemoryTensByte = 2, MemoryUnitsByte = 1;
inline constexpr int CurrentMemoryByte = 0;
// Value bytes of the memory name, character 0 first.
struct ByteRef {
    int word;
    int byte;
};
inline constexpr ByteRef MemoryNameBytes[10] = {
    {13, 0}, {14, 2}, {14, 1}, {14, 0}, {15, 2}, {15, 1}, {15, 0}, {16, 2}, {16, 1}, {16, 0},
};
// A blank of a memory name goes over the wire as this.
inline constexpr char NameBlankOnWire = '@';

// Words of an Analyser frame.
inline constexpr int AnaWordSwitches = 6, AnaWordFirstBand = 14, AnaWordQuarterA = 24,
                     AnaWordQuarterB = 25;
inline constexpr int AnalyserFrameWords = AnalyserFrameBytes / 4;
// The level meter words: the peaks and their overload marks.
inline constexpr int AnaWordPeakLeft = 1, AnaWordPeakRight = 2, AnaWordOverLeft = 3, AnaWordOverRight = 4;
inline constexpr int AnaLevelWords[4] = {AnaWordPeakLeft, AnaWordPeakRight, AnaWordOverLeft, AnaWordOverRight};
inline constexpr int AnaLevelIds[4] = {MeterPeakLeftId, MeterPeakRightId, MeterOverLeftId, MeterOverRightId};

// The band bytes: three per word from AnaWordFirstBand on, the highest band
// first. Byte i of band word k carries band BandAt(k, i) (1 to BandCount).
inline constexpr int BandCount = 30;
inline constexpr int BandsPerWord = 3;
inline constexpr int BandWords = BandCount / BandsPerWord;
constexpr int BandAt(int k, int i) { return BandCount - BandsPerWord * k - i; }
