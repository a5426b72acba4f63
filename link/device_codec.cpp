// Device frames from a unit state, and host frames as the unit reads them.
#include "link/device_codec.h"

#include <cmath>
#include <cstring>

#include "link/frame_layout.h"
#include "link/frame_receiver.h"
#include "link/link_state.h"

namespace {

// Stores the low 24 bits of v least significant first in bytes 4w to 4w+2; byte 4w+3 is not
// written, so it stays as the memset in BuildDeviceFrame left it. For example, 0x123456 goes out
// as 56 34 12.
void PutWord(uint8_t* frame, int w, uint32_t v) {
    frame[4 * w] = static_cast<uint8_t>(v & 0xFF);
    frame[4 * w + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
    frame[4 * w + 2] = static_cast<uint8_t>((v >> 16) & 0xFF);
}

void PutByte(uint8_t* frame, int w, int i, uint8_t v) { frame[4 * w + i] = v; }

// Bits outside WordBits are masked off, not saturated, so an oversized meter value wraps instead
// of pinning at the top.
uint32_t Clamp24(uint32_t v) { return v & WordBits; }

// Each layout record of the function takes its setting by id. A Bytes0And1 record is a 16-bit
// field with the low byte first; any other record is one byte at f.byte.
void PutSettings(uint8_t* frame, int function, const double* settings) {
    for (const WireRecord& f : FieldsOf(function)) {
        const bool word = f.byte == Bytes0And1;
        const uint32_t number = SettingFieldNumber(settings[f.id], static_cast<int>(f.conv), word);
        if (word) {
            PutByte(frame, f.word, 0, static_cast<uint8_t>(number & 0xFF));
            PutByte(frame, f.word, 1, static_cast<uint8_t>(number >> 8));
        } else {
            PutByte(frame, f.word, f.byte, static_cast<uint8_t>(number));
        }
    }
}

// Word 0 gets the bytes of the function's sync word, and the last SyncWords entry that matches
// wins. The checksum is the sync value plus words 1 through words-2, kept to WordBits. With 40
// words, words 1 to 38 are summed into word 39.
void Seal(uint8_t* frame, int words, int function) {
    const SyncWord* sync = nullptr;
    for (const SyncWord& s : SyncWords)
        if (s.function == function) sync = &s;
    std::memcpy(frame, sync->bytes, 4);
    uint32_t sum = sync->value;
    for (int w = 1; w < words - 1; ++w)
        sum += frame[4 * w] | (frame[4 * w + 1] << 8) | (static_cast<uint32_t>(frame[4 * w + 2]) << 16);
    PutWord(frame, words - 1, sum & WordBits);
}

}  // namespace

uint32_t SettingFieldNumber(double value, int conv, bool word) {
    double n = value;
    if (conv == static_cast<int>(FieldConv::Tenths)) n = value * 10.0;
    if (conv == static_cast<int>(FieldConv::Negative)) n = -value;
    const double top = word ? 65535.0 : 255.0;
    if (!(n > 0.0)) return 0;  // NaN too
    if (n > top) return static_cast<uint32_t>(top);
    return static_cast<uint32_t>(std::lround(n));
}

// Dual Mono and Stereo share one layout. Zeroing first leaves unread bytes at zero, and sealing
// comes last because the checksum covers every data word written before it.
size_t BuildDeviceFrame(const UnitFrameState& s, uint8_t* out) {
    if (s.function == FunctionDualMono || s.function == FunctionStereo) {
        std::memset(out, 0, DualMonoFrameBytes);
        const UnitMeters& m = s.meters;
        PutWord(out, WordLevelLeft, Clamp24(m.level[0]));
        PutWord(out, WordLevelRight, Clamp24(m.level[1]));
        PutWord(out, WordExpanderLeft, Clamp24(m.expander[0]));
        PutWord(out, WordExpanderRight, Clamp24(m.expander[1]));
        PutWord(out, WordDeesserLeft, Clamp24(m.deesser[0]));
        PutWord(out, WordDeesserRight, Clamp24(m.deesser[1]));
        PutWord(out, WordAlcLeft, Clamp24(m.alc[0]));
        PutWord(out, WordAlcRight, Clamp24(m.alc[1]));
        PutWord(out, WordPeakLeft, Clamp24(m.peak[0]));
        PutWord(out, WordPeakRight, Clamp24(m.peak[1]));
        // A negative correlation keeps its two's-complement low bits, so -1 becomes all ones
        // within WordBits.
        PutWord(out, WordCorrelation, Clamp24(static_cast<uint32_t>(m.correlation)));

        // Numbers outside 1..MemoryCount go out as 0, as two ASCII digits. For example, 12 goes
        // out as '1' then '2'. The tens byte is only ever '0' or '1'.
        const int number = (s.memoryNumber >= 1 && s.memoryNumber <= MemoryCount) ? s.memoryNumber : 0;
        PutByte(out, WordMemoryNumber, MemoryTensByte, number >= 10 ? '1' : '0');
        PutByte(out, WordMemoryNumber, MemoryUnitsByte, static_cast<uint8_t>('0' + number % 10));
        int i = 0;
        // Name characters are taken in the order of MemoryNameBytes, and both a space and a NUL go
        // out as NameBlankOnWire.
        for (const ByteRef& at : MemoryNameBytes) {
            const char c = s.memoryName[i++];
            const uint8_t b = (c == ' ' || c == '\0') ? NameBlankOnWire : static_cast<uint8_t>(c);
            PutByte(out, at.word, at.byte, b);
        }
        PutWord(out, WordSwitches, Clamp24(s.switchWord));
        PutSettings(out, s.function, s.settings);
        // Only the low byte of currentMemory is sent.
        PutByte(out, WordCurrentMemory, CurrentMemoryByte, static_cast<uint8_t>(s.currentMemory));
        Seal(out, DualMonoFrameWords, s.function);
        return DualMonoFrameBytes;
    }
    if (s.function == FunctionAnalyser) {
        std::memset(out, 0, AnalyserFrameBytes);
        const UnitMeters& m = s.meters;
        for (int i = 0; i < 4; ++i) PutWord(out, AnaLevelWords[i], Clamp24(m.analyserLevel[i]));
        PutWord(out, AnaWordSwitches, Clamp24(s.switchWord));
        PutSettings(out, s.function, s.settings);
        for (int k = 0; k < BandWords; ++k)
            for (int i = 0; i < BandsPerWord; ++i) PutByte(out, AnaWordFirstBand + k, i, m.bands[BandAt(k, i) - 1]);
        PutWord(out, AnaWordQuarterA, Clamp24(m.quarter[0]));
        PutWord(out, AnaWordQuarterB, Clamp24(m.quarter[1]));
        Seal(out, AnalyserFrameWords, s.function);
        return AnalyserFrameBytes;
    }
    return 0;
}

// The leading four bytes pick the function. A length that does not match returns false before
// anything is written.
bool SealDeviceFrame(uint8_t* frame, size_t size) {
    for (const SyncWord& s : SyncWords) {
        if (std::memcmp(frame, s.bytes, 4) != 0) continue;
        const size_t want = s.function == FunctionAnalyser ? AnalyserFrameBytes : DualMonoFrameBytes;
        if (size != want) return false;
        Seal(frame, static_cast<int>(size / 4), s.function);
        return true;
    }
    return false;
}

// The layout is 'QEN', then the command at byte 3, the value bytes at 4 to 6, and the checksum at
// byte 7. Every check comes before the first write to out, and any bytes past HostFrameSize are
// ignored.
bool ParseHostFrame(const uint8_t* bytes, size_t size, ParsedHostFrame* out) {
    if (size < HostFrameSize) return false;
    if (bytes[0] != 'Q' || bytes[1] != 'E' || bytes[2] != 'N') return false;
    if (HostChecksum(bytes) != bytes[7]) return false;
    out->command = bytes[3];
    out->value[0] = bytes[4];
    out->value[1] = bytes[5];
    out->value[2] = bytes[6];
    out->value24 = bytes[4] | (bytes[5] << 8) | (static_cast<uint32_t>(bytes[6]) << 16);
    return true;
}

// Commands outside 1..127 never match. Otherwise ids are scanned in order and the first non-switch
// record with this command is returned.
const ParamCommand* FindCommandTarget(int function, int command) {
    if (command <= 0 || command >= 128) return nullptr;
    for (int id = 0; id < IdSlots; ++id) {
        const ParamCommand* c = FindParamCommand(function, id);
        if (c != nullptr && c->command == command && c->encoding != Encoding::Switch) return c;
    }
    return nullptr;
}

// For TenthsWord, bytes 0x34 0x12 give (52 + 256·18)/10 = 466.0. For Signed24, 0xFFFFFF gives -1.
double DecodeCommandValue(Encoding encoding, const ParsedHostFrame& f) {
    switch (encoding) {
        case Encoding::Byte: return f.value[0];
        case Encoding::TenthsByte: return f.value[0] / 10.0;
        case Encoding::TenthsWord: return (f.value[0] + 256 * f.value[1]) / 10.0;
        case Encoding::Signed24:
            return f.value24 >= 0x800000u ? static_cast<double>(f.value24) - 16777216.0
                                          : static_cast<double>(f.value24);
        case Encoding::Switch: break;
    }
    return 0.0;
}

// The value goes through the host encoder's bytes and back through the same decoding path that
// ParseHostFrame feeds, so the encoding's rounding and wrap-around show up in the result.
double ValueTheUnitReads(Encoding encoding, double value) {
    ParsedHostFrame f{};
    EncodeValueBytes(encoding, value, f.value);
    f.value24 = f.value[0] | (f.value[1] << 8) | (static_cast<uint32_t>(f.value[2]) << 16);
    return DecodeCommandValue(encoding, f);
}

// Stereo starts from the Dual Mono table. Records whose id falls outside 0..IdSlots are skipped,
// and a switch counts as on when its setting is at least 0.5.
void DefaultUnitState(int function, UnitFrameState* s) {
    std::memset(s, 0, sizeof *s);
    s->function = function;
    const int table = function == FunctionAnalyser ? TableAnalyser : TableDualMono;
    const ParamDesc* t = TableByNumber(StartTables(), table);
    const int n = TableRecordCount(table);
    for (int i = 0; i < n; ++i)
        if (t[i].id >= 0 && t[i].id < IdSlots) s->settings[t[i].id] = t[i].value;
    // Switches as the tables start: a switch is on when its record is.
    for (const WireRecord& b : SwitchesOf(function))
        if (s->settings[b.id] >= 0.5) s->switchWord |= b.mask;
    for (int i = 0; i < 2; ++i) s->meters.alc[i] = 0x800000u;  // 0 dB gain reads 24.4 - 0
    s->meters.level[0] = s->meters.level[1] = 1;
    s->meters.peak[0] = s->meters.peak[1] = 1;
    s->meters.analyserLevel[0] = s->meters.analyserLevel[1] = 1;
    s->meters.analyserLevel[2] = s->meters.analyserLevel[3] = 1;
    s->meters.quarter[0] = s->meters.quarter[1] = 0;
    for (uint8_t& b : s->meters.bands) b = 1;
    s->memoryNumber = 1;
    // Exactly ten characters are copied with no terminator. The spaces go out as NameBlankOnWire.
    std::memcpy(s->memoryName, "          ", 10);
    s->currentMemory = 1;
}
