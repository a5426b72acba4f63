// Byte-level frame receiver and the per-frame sequence.
#include "link/frame_receiver.h"

#include <cstring>

#include "link/frame_decoder.h"
#include "link/frame_layout.h"
#include "link/host_encoder.h"
#include "link/link_seams.h"
#include "link/link_state.h"
#include "link/unit_session.h"
#include "model/param_tables.h"

namespace {

// Values sent in answers the unit may never have acted on (the link was
// lost, or the unit rebooted into another function and ignored them) are
// marked for sending again: the watchdog has cleared the transmit count, so
// nothing else would send them again, and the unit's old value would be
// taken over.
void MarkUnconfirmedForSending(UnitSession& session) {
    for (int t = TableDualMono; t <= TableAnalyser; ++t) {
        ParamDesc* table = TableByNumber(session.tables, t);
        for (int i = 0; i < TableRecordCount(t); ++i) {
            if (!(table[i].flags & JustSent)) continue;
            table[i].flags &= ~JustSent;
            table[i].flags |= SendPending;
        }
    }
}

void DecodeFrame(UnitSession& session) {
    switch (session.link.deviceFunction) {
        case FunctionDualMono:
            DecodeDualMonoOrStereo(session, TableDualMono);
            break;
        case FunctionStereo:
            DecodeDualMonoOrStereo(session, TableStereo);
            break;
        case FunctionAnalyser:
            DecodeAnalyser(session);
            break;
        default:
            break;
    }
}

}  // namespace

int ReceiveFromPort(UnitSession& session) {
    uint8_t buffer[PortReadChunk];
    const int got = session.seams.portRead(session.seams.context, buffer, PortReadChunk);
    if (got <= 0) return 0;
    const int n = got > PortReadChunk ? PortReadChunk : got;
    for (int i = 0; i < n; ++i) ReceiveByte(session, buffer[i]);
    return n;
}

void ReceiveByte(UnitSession& session, uint8_t b) {
    FrameReceiverState& r = session.receiver;
    r.syncHistory[3] = r.syncHistory[2];
    r.syncHistory[2] = r.syncHistory[1];
    r.syncHistory[1] = r.syncHistory[0];
    r.syncHistory[0] = b;

    // The sync text is compared newest byte first, so the wire carries it
    // backwards: "6387" arrives as '7', '8', '3', '6'.
    for (const SyncWord& s : SyncWords) {
        if (r.syncHistory[3] == s.bytes[0] && r.syncHistory[2] == s.bytes[1] &&
            r.syncHistory[1] == s.bytes[2] && r.syncHistory[0] == s.bytes[3]) {
            r.collectedCount = 0;
            r.frameSum = 0;
            r.syncFunction = s.function;
            r.expectedCount = s.collect;
            break;
        }
    }

    if (r.collectedCount >= MaxCollected) return;  // full until the next sync word
    const int k = ++r.collectedCount;
    r.collectedBytes[k] = b;

    if (r.expectedCount == 0) return;  // no sync word seen yet

    // Collected byte 4j + 5 is the pad byte of word j + 1, whose value bytes
    // are collected bytes 4j + 2 to 4j + 4. Data words only: not word 0 and
    // not the checksum word.
    if (k > 4 && (k - 5) % 4 == 0 && k < r.expectedCount - 2) {
        r.frameSum += r.collectedBytes[k - 3] | (r.collectedBytes[k - 2] << 8) |
                      (static_cast<uint32_t>(r.collectedBytes[k - 1]) << 16);
    }

    if (k != r.expectedCount) return;
    const int e = r.expectedCount;
    const uint32_t received = r.collectedBytes[e - 2] | (r.collectedBytes[e - 1] << 8) |
                              (static_cast<uint32_t>(r.collectedBytes[e]) << 16);
    uint32_t v0 = 0;
    for (const SyncWord& s : SyncWords)
        if (s.function == r.syncFunction) v0 = s.value;
    r.frameSum = (r.frameSum + v0) & 0xFFFFFFu;
    if (r.frameSum != received) return;
    session.link.deviceFunction = r.syncFunction;
    HandleDeviceFrame(session);
}

void HandleDeviceFrame(UnitSession& session) {
    session.link.silenceTicks = 0;
    // The first frame after a link loss or a change of function: the unit
    // may not have acted on what was sent before, the switch word in hand
    // belongs to an older frame or another function, and the table may hold
    // values that are not this unit's (Stereo frames fill the Dual Mono
    // table's right-channel settings; the unit may have changed meanwhile).
    const bool fresh = session.link.online == 0 || session.receiver.lastFunction != session.link.deviceFunction;
    session.receiver.lastFunction = session.link.deviceFunction;
    session.link.online = 1;
    if (fresh) {
        MarkUnconfirmedForSending(session);
        session.link.switchWord =
            FrameWord(session, session.link.deviceFunction == FunctionAnalyser ? AnaWordSwitches : WordSwitches);
    }

    // While a store or recall waits in Dual Mono or Stereo, only every third
    // frame is answered, which gives the unit time to act on it.
    const bool answer = session.link.replyGate > 1 ||
                        (session.requests.storeSlot == 0 && session.requests.recallSlot == 0) ||
                        session.link.deviceFunction == FunctionAnalyser;
    if (answer) {
        // Answers to frames that are taken over as they are do not count:
        // nothing is pushed back then, so a change sent meanwhile keeps its
        // answers for being checked and sent again.
        if (session.link.transmitCount > 0 && session.link.takeOverFrames == 0) --session.link.transmitCount;
        BuildAndSendReply(session);
        session.link.replyGate = 0;
    } else {
        ++session.link.replyGate;
    }

    // A fresh frame, and the frames after a recall, are taken over as they
    // are: pushing the table's values back would send values the unit never
    // had, or undo the recall. Marked records still wait.
    if (fresh && session.link.takeOverFrames < 1) session.link.takeOverFrames = 1;
    if (session.link.takeOverFrames > 0) {
        --session.link.takeOverFrames;
        const int32_t hold = session.link.transmitCount;
        session.link.transmitCount = 0;
        DecodeFrame(session);
        session.link.transmitCount = hold;
    } else {
        DecodeFrame(session);
    }

    RequestFunctionRedraw(session);
    session.seams.updateTitle(session.seams.context);
}

void RequestFunctionRedraw(UnitSession& session) {
    switch (session.link.deviceFunction) {
        case FunctionDualMono:
            session.seams.requestPanelRedraw(session.seams.context, PanelTarget::MainWindow, session.tables.dualMono,
                                             DualMonoCount, 0);
            break;
        case FunctionStereo:
            session.seams.requestPanelRedraw(session.seams.context, PanelTarget::MainWindow, session.tables.stereo,
                                             StereoCount, 0);
            break;
        case FunctionAnalyser:
            session.seams.requestPanelRedraw(session.seams.context, PanelTarget::AnalyserSettingsWindow,
                                             session.tables.analyser, AnalyserCount, 2);
            session.seams.requestPanelRedraw(session.seams.context, PanelTarget::MainWindow, session.tables.display,
                                             AnalyserDisplayCount, 3);
            break;
        default:
            break;
    }
}

uint8_t FrameByte(const UnitSession& session, int offset) {
    if (offset >= 3) {
        const int k = offset - 2;
        return k <= MaxCollected ? session.receiver.collectedBytes[k] : 0;
    }
    if (offset < 0) return 0;
    for (const SyncWord& s : SyncWords)
        if (s.function == session.link.deviceFunction) return s.bytes[offset];
    return 0;
}

uint8_t FrameValueByte(const UnitSession& session, int w, int i) { return FrameByte(session, 4 * w + i); }

uint32_t FrameWord(const UnitSession& session, int w) {
    return FrameValueByte(session, w, 0) | (FrameValueByte(session, w, 1) << 8) |
           (static_cast<uint32_t>(FrameValueByte(session, w, 2)) << 16);
}

int32_t FrameSignedWord(const UnitSession& session, int w) {
    const uint32_t v = FrameWord(session, w);
    return v >= 0x800000u ? static_cast<int32_t>(v) - 0x1000000 : static_cast<int32_t>(v);
}
