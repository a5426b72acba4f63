// Decoders of Dual Mono, Stereo and Analyser frames.
#include "link/frame_decoder.h"

#include <cmath>
#include <cstdint>

#include "link/frame_layout.h"
#include "link/frame_receiver.h"
#include "link/link_state.h"
#include "link/unit_session.h"
#include "model/param_ids.h"
#include "model/param_tables.h"

namespace {

// LevelDb, ReductionDb and CorrelationOf scale their input against this number; for example,
// LevelDb(8388608) is 0 dB.
constexpr double FullScale = 8388608.0;

double FieldValue(UnitSession& session, const WireRecord& f) {
    // With Bytes0And1, the field is byte 0 plus 256 times byte 1. For example, bytes 44 and 1 give
    // 300, which Tenths turns into 30.0. Any other byte index reads that single byte.
    const double raw = f.byte == Bytes0And1
                           ? FrameValueByte(session, f.word, 0) + 256.0 * FrameValueByte(session, f.word, 1)
                           : static_cast<double>(FrameValueByte(session, f.word, f.byte));
    switch (f.conv) {
        case FieldConv::Tenths: return raw / 10.0;
        case FieldConv::Negative: return -raw;
        case FieldConv::None: break;
    }
    return raw;
}

// Returns false when the table has no such record, so a missing record never passes on a redraw.
bool HasFlag(UnitSession& session, int table, int id, uint32_t flag) {
    const ParamDesc* p = FindParam(session.tables, table, id);
    return p != nullptr && (p->flags & flag) != 0;
}

// Copies `from`'s Redraw mark onto `to`, so two meters drawn together are repainted together. The
// callers make both calls only after both meters of the pair have been decoded for this frame.
void PairRedraw(UnitSession& session, int table, int from, int to) {
    if (HasFlag(session, table, from, Redraw))
        if (ParamDesc* p = FindParam(session.tables, table, to)) p->flags |= Redraw;
}

// A meter that follows a switch reads 0 while the switch is off.
double GatedBy(UnitSession& session, int table, int switchId, double x) {
    const ParamDesc* s = FindParam(session.tables, table, switchId);
    return (s != nullptr && s->value < 0.5) ? 0.0 : x;
}

// The tens character counts 10 only when it is '1'. The units character is taken relative to '0',
// so '1','2' gives memory 12. A number outside 1 to MemoryCount writes into slot 0. Only the
// MemoryNameBytes characters are written, and no terminator is added.
void DecodeMemoryName(UnitSession& session) {
    int m = (FrameValueByte(session, WordMemoryNumber, MemoryTensByte) == '1' ? 10 : 0) +
            (FrameValueByte(session, WordMemoryNumber, MemoryUnitsByte) - '0');
    if (m < 1 || m > MemoryCount) m = 0;
    int i = 0;
    for (const ByteRef& at : MemoryNameBytes) {
        const uint8_t c = FrameValueByte(session, at.word, at.byte);
        session.link.memoryNames[m][i++] = static_cast<char>(c == NameBlankOnWire ? ' ' : c);
    }
}

void DecodeBands(UnitSession& session) {
    const ParamDesc* peakHold = FindParam(session.tables, TableAnalyser, AnalyserPeakHoldId);
    const ParamDesc* instant = FindParam(session.tables, TableAnalyser, AnalyserInstantHoldId);
    // Without a Peak Hold record, the hold time is zero and peaks start falling on the next frame.
    const double holdSeconds = peakHold != nullptr ? peakHold->value : 0.0;
    // A hand-edited hold time must not overflow the conversion.
    const double holdFrames = holdSeconds * 20.0;
    // The !(x > 0) test also turns NaN and negative hold times into 0. For example, 1.5 s gives 30
    // frames.
    const int32_t holdCount =
        !(holdFrames > 0.0) ? 0 : holdFrames > 2147483647.0 ? 2147483647 : static_cast<int32_t>(holdFrames);
    const bool instantHold = instant != nullptr && instant->value >= 0.5;

    for (int m = 0; m < BandWords; ++m) {
        for (int i = 0; i < BandsPerWord; ++i) {
            const int n = BandAt(m, i);
            int b = FrameValueByte(session, AnaWordFirstBand + m, i);
            // A zero byte is read as 255, the top of the scale. The level is (b − 255) / 2, so 215
            // gives −20.0 and 255 gives 0.
            if (b == 0) b = 255;
            // Band n uses record 2n−2 for its level and 2n−1 for its peak; band 30 uses records 58
            // and 59.
            DecodeMeter(session, (b - 255) / 2.0, 2 * n - 2, TableAnalyserDisplay);
            ParamDesc* level = FindParam(session.tables, TableAnalyserDisplay, 2 * n - 2);
            ParamDesc* peak = FindParam(session.tables, TableAnalyserDisplay, 2 * n - 1);
            if (level == nullptr || peak == nullptr) continue;
            // The hold counter lives in the display state at the same position as the peak record.
            ParamState& held = session.states.display[peak - session.tables.display];
            // A rising level lifts the peak and restarts its hold.
            if (peak->value < level->value) {
                peak->value = level->value;
                held.holdCount = holdCount;
                peak->flags |= Redraw;
                level->flags |= Redraw;
            } else if (held.holdCount > 0) {
                // Instant hold freezes the counter, so the peak stays until a higher level
                // arrives.
                if (!instantHold) --held.holdCount;
                if (level->flags & Redraw) peak->flags |= Redraw;
            } else {
                // Once the hold runs out, the peak falls by 1.0 each frame. It is not clamped
                // here; the next frame lifts it again if it has dropped below the level.
                peak->value -= 1.0;
                peak->flags |= Redraw;
                level->flags |= Redraw;
            }
        }
    }
}

}  // namespace

// Inputs below 1 are read as 1, which keeps the logarithm finite. A tenth of full scale gives −20
// dB.
double LevelDb(double v) { return -20.0 * std::log10(FullScale / (v > 1.0 ? v : 1.0)); }

// 0 gives 0 dB, and half of full scale gives about −6.02 dB.
double ReductionDb(double v) { return -20.0 * std::log10(FullScale / (FullScale - v)); }

// Full scale gives 24.4; a quarter of full scale gives about 12.36.
double GainDb(double v) { return 24.4 - 20.0 * std::log10(FullScale / v); }

// The square root is taken of the magnitude and the sign is put back. For example, −2097152 (a
// quarter of full scale) gives −0.5.
double CorrelationOf(double s) {
    const double r = std::sqrt(std::fabs(s) / FullScale);
    return s >= 0.0 ? r : -r;
}

// Example: v = 16777164 gives −(16777216 − 16777164 − 12) / 4 = −10. Results are capped just below
// zero, so this meter never reads 0 or above.
double QuarterDb(double v) {
    const double q = -(16777216.0 - v - 12.0) / 4.0;
    return q > -0.00002 ? -0.00002 : q;
}

void DecodeSwitch(UnitSession& session, bool on, int id, int table) {
    ParamDesc* p = FindParam(session.tables, table, id);
    if (p == nullptr) return;
    // A record still waiting to be sent, or one just sent, keeps the user's value. The unit may
    // still report its old state.
    if (p->flags & (SendPending | JustSent)) return;
    // The stored value counts as on from 0.5 upward, so only a real change of state passes.
    const bool differs = (on && p->value < 0.5) || (!on && p->value > 0.5);
    if (!differs) return;
    // While answers are still owed, the unit's differing state is not taken over. The user's value
    // is queued to be sent again, and the extra send is counted.
    if (session.link.transmitCount > 0) {
        p->flags |= SendPending | Resend;
        ++session.link.transmitCount;
    } else {
        p->value = on ? 1.0 : 0.0;
        p->flags |= Redraw;
        session.link.unsavedChanges = 1;
    }
}

void DecodeSetting(UnitSession& session, double x, int id, int table) {
    ParamDesc* p = FindParam(session.tables, table, id);
    if (p == nullptr) return;
    if (p->flags & (SendPending | JustSent)) return;
    // Values are compared exactly, so any difference in a converted field counts as a change.
    if (p->value == x) return;
    // The user holds this control: the unit's value is never taken over, and
    // a unit that lacks the held value (its frame was lost while the mouse
    // stood still and the count ran out) is sent it again, as the user's
    // value (no Resend: it gets its answers after it).
    if (p->flags & Dragging) {
        p->flags |= SendPending;
        if (session.link.transmitCount > 0) ++session.link.transmitCount;
        return;
    }
    if (session.link.transmitCount > 0) {
        p->flags |= SendPending | Resend;
        ++session.link.transmitCount;
    } else {
        p->value = x;
        p->flags |= Redraw;
        session.link.unsavedChanges = 1;
    }
}

// Meters skip the send checks that DecodeSwitch and DecodeSetting make: whatever the unit reports
// is stored.
void DecodeMeter(UnitSession& session, double x, int id, int table) {
    ParamDesc* p = FindParam(session.tables, table, id);
    if (p == nullptr) return;
    // NaN never equals itself; an unchanged NaN meter is not redrawn again.
    const bool same = p->value == x || (std::isnan(p->value) && std::isnan(x));
    if (same) return;
    p->value = x;
    p->flags |= Redraw;
}

void DecodeDualMonoOrStereo(UnitSession& session, int table) {
    const int t = table;
    // The switch word is kept in the link state, not only decoded, so it outlives this frame.
    session.link.switchWord = FrameWord(session, WordSwitches);
    for (const WireRecord& s : DualMonoSwitches) DecodeSwitch(session, (session.link.switchWord & s.mask) != 0, s.id, t);

    DecodeMeter(session, LevelDb(FrameWord(session, WordLevelLeft)), LevelMeterLeftId, t);
    DecodeMeter(session, LevelDb(FrameWord(session, WordLevelRight)), LevelMeterRightId, t);
    // The peak words feed both the peak-hold records and the level-peak records.
    DecodeMeter(session, LevelDb(FrameWord(session, WordPeakLeft)), PeakHoldLeftId, t);
    DecodeMeter(session, LevelDb(FrameWord(session, WordPeakRight)), PeakHoldRightId, t);
    DecodeMeter(session, LevelDb(FrameWord(session, WordPeakLeft)), LevelPeakLeftId, t);
    DecodeMeter(session, LevelDb(FrameWord(session, WordPeakRight)), LevelPeakRightId, t);

    // Both directions are applied, so a change in either meter of a pair repaints both.
    PairRedraw(session, t, LevelMeterLeftId, LevelPeakLeftId);
    PairRedraw(session, t, LevelMeterRightId, LevelPeakRightId);
    PairRedraw(session, t, LevelPeakLeftId, LevelMeterLeftId);
    PairRedraw(session, t, LevelPeakRightId, LevelMeterRightId);

    // The correlation word is read as a signed 24-bit number so that negative correlation keeps
    // its sign.
    DecodeMeter(session, CorrelationOf(FrameSignedWord(session, WordCorrelation)), CorrelationId, t);

    // Each value goes to both its meter and its companion record, and reads 0 while its section's
    // switch is off.
    const double expLeft = GatedBy(session, t, ExpanderOnId, LevelDb(FrameWord(session, WordExpanderLeft)));
    DecodeMeter(session, expLeft, ExpanderMeterLeftId, t);
    DecodeMeter(session, expLeft, ExpanderDampingLeftId, t);
    const double expRight = GatedBy(session, t, ExpanderOnId, LevelDb(FrameWord(session, WordExpanderRight)));
    DecodeMeter(session, expRight, ExpanderMeterRightId, t);
    DecodeMeter(session, expRight, ExpanderDampingRightId, t);

    const double deessLeft = GatedBy(session, t, DeEsserOnId, ReductionDb(FrameWord(session, WordDeesserLeft)));
    DecodeMeter(session, deessLeft, DeEsserMeterLeftId, t);
    DecodeMeter(session, deessLeft, DeEsserReductionLeftId, t);
    const double deessRight = GatedBy(session, t, DeEsserOnId, ReductionDb(FrameWord(session, WordDeesserRight)));
    DecodeMeter(session, deessRight, DeEsserMeterRightId, t);
    DecodeMeter(session, deessRight, DeEsserReductionRightId, t);

    const double alcLeft = GatedBy(session, t, AlcOnId, GainDb(FrameWord(session, WordAlcLeft)));
    DecodeMeter(session, alcLeft, AlcMeterLeftId, t);
    DecodeMeter(session, alcLeft, AlcAmplificationLeftId, t);
    // The right ALC value always goes to the Dual Mono table. It is gated by that table's ALC
    // switch only in Dual Mono; in Stereo it is stored ungated.
    double alcRight = GainDb(FrameWord(session, WordAlcRight));
    if (session.link.deviceFunction == FunctionDualMono) alcRight = GatedBy(session, TableDualMono, AlcOnId, alcRight);
    DecodeMeter(session, alcRight, AlcMeterRightId, TableDualMono);
    DecodeMeter(session, alcRight, AlcAmplificationRightId, TableDualMono);

    for (const WireRecord& f : DualMonoFields)
        DecodeSetting(session, FieldValue(session, f), f.id, f.dualMonoOnly ? TableDualMono : t);

    DecodeMemoryName(session);
    // The current memory is stored as the raw byte, not as digit characters like the memory
    // number.
    session.link.currentMemory = FrameValueByte(session, WordCurrentMemory, CurrentMemoryByte);
}

void DecodeAnalyser(UnitSession& session) {
    session.link.switchWord = FrameWord(session, AnaWordSwitches);
    for (const WireRecord& s : AnalyserSwitches)
        DecodeSwitch(session, (session.link.switchWord & s.mask) != 0, s.id, TableAnalyser);

    DecodeMeter(session, LevelDb(FrameWord(session, AnaWordPeakLeft)), MeterPeakLeftId, TableAnalyserDisplay);
    DecodeMeter(session, LevelDb(FrameWord(session, AnaWordPeakRight)), MeterPeakRightId, TableAnalyserDisplay);
    DecodeMeter(session, LevelDb(FrameWord(session, AnaWordOverLeft)), MeterOverLeftId, TableAnalyserDisplay);
    DecodeMeter(session, LevelDb(FrameWord(session, AnaWordOverRight)), MeterOverRightId, TableAnalyserDisplay);
    DecodeMeter(session, QuarterDb(FrameWord(session, AnaWordQuarterA)), MeterRmsLeftId, TableAnalyserDisplay);
    DecodeMeter(session, QuarterDb(FrameWord(session, AnaWordQuarterB)), MeterRmsRightId, TableAnalyserDisplay);

    PairRedraw(session, TableAnalyserDisplay, MeterPeakLeftId, MeterOverLeftId);
    PairRedraw(session, TableAnalyserDisplay, MeterPeakRightId, MeterOverRightId);
    PairRedraw(session, TableAnalyserDisplay, MeterOverLeftId, MeterPeakLeftId);
    PairRedraw(session, TableAnalyserDisplay, MeterOverRightId, MeterPeakRightId);

    const ParamDesc* freeze = FindParam(session.tables, TableAnalyser, AnalyserFreezeId);
    // While Freeze is on, the band levels, peaks and hold counters are left as they are. A missing
    // Freeze record counts as off.
    if (freeze == nullptr || freeze->value < 0.5) DecodeBands(session);

    // The settings are decoded last, after the meters and bands, in the AnalyserWire row order.
    for (const WireRecord& f : AnalyserFields) DecodeSetting(session, FieldValue(session, f), f.id, TableAnalyser);
}
