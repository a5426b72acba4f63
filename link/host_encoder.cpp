// Encoders of the answers for Dual Mono, Stereo and the Analyser.
#include "link/host_encoder.h"

#include <cmath>
#include <cstring>

#include "link/frame_layout.h"
#include "link/link_seams.h"
#include "link/link_state.h"
#include "link/unit_session.h"
#include "link/user_change.h"
#include "model/param_tables.h"

namespace {

using E = Encoding;

// Per-id lookup tables, built once from the wire rows on first use (a
// thread-safe initialisation: sessions may run on several threads).
struct CommandIndex {
    ParamCommand byId[3][IdSlots];
};

CommandIndex BuildCommandIndex() {
    CommandIndex index;
    for (auto& perFunction : index.byId)
        for (int id = 0; id < IdSlots; ++id) perFunction[id] = {id, -1, E::Byte, 0};
    for (const WireRecord& r : DualMonoWire) {
        index.byId[FunctionDualMono - 1][r.id] = {r.id, r.command, r.encoding, r.mask};
        index.byId[FunctionStereo - 1][r.id] = {r.id, r.stereoCommand, r.encoding, r.mask};
    }
    for (const WireRecord& r : AnalyserWire) index.byId[FunctionAnalyser - 1][r.id] = {r.id, r.command, r.encoding, r.mask};
    return index;
}

const CommandIndex& Commands() {
    static const CommandIndex index = BuildCommandIndex();
    return index;
}

// Integer part toward zero, kept inside the 32-bit range so that a value
// far outside the limits (a hand-edited file) cannot overflow.
int64_t TruncSafe(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483648LL;
    return static_cast<int64_t>(v);
}

int64_t RoundSafe(double v) {
    if (std::isnan(v)) return 0;
    return TruncSafe(std::round(v));
}

void SetCommand(UnitSession& session, int command) {
    session.reply.frame.bytes[3] = static_cast<uint8_t>(command);
    session.reply.commandQueued = 1;
    session.requests.endMarkDue = 1;
}

void EncodeRecord(UnitSession& session, const ParamDesc& record, int function) {
    const ParamCommand* c = FindParamCommand(function, record.id);
    if (c == nullptr) return;  // command 255 with zero value bytes
    if (c->encoding == E::Switch) {
        EncodeSwitch(session, record, c->switchMask);
        return;
    }
    session.reply.frame.bytes[3] = static_cast<uint8_t>(c->command);
    EncodeValueBytes(c->encoding, record.value, &session.reply.frame.bytes[4]);
}

bool ServeRequests(UnitSession& session, const DeviceRequestCommands& cmds) {
    if (session.requests.storeSlot != 0 && cmds.store != 0) {
        if (session.requests.storeNameChunksLeft > 0) {
            // The store dialog sets 4 chunks; a larger count must not reach
            // past the 12-character name.
            int k = --session.requests.storeNameChunksLeft;
            if (k > 3) k = 3;
            const int first = 3 * k;
            SetCommand(session, CmdStoreNameChunk0 + first);
            session.reply.frame.bytes[4] = static_cast<uint8_t>(session.requests.storeName[first]);
            session.reply.frame.bytes[5] = static_cast<uint8_t>(session.requests.storeName[first + 1]);
            session.reply.frame.bytes[6] = static_cast<uint8_t>(session.requests.storeName[first + 2]);
        } else {
            SetCommand(session, cmds.store);
            session.reply.frame.bytes[4] = static_cast<uint8_t>(session.requests.storeSlot);
            session.requests.storeSlot = 0;
        }
    }
    if (session.requests.recallSlot != 0 && cmds.recall != 0 && !session.reply.commandQueued) {
        SetCommand(session, cmds.recall);
        session.reply.frame.bytes[4] = static_cast<uint8_t>(session.requests.recallSlot);
        session.requests.recallSlot = 0;
        // The unit now runs the recalled setup: its reports are to be taken
        // over, not pushed back as differing settings while the count of a
        // recent change, or one made right after, still runs. The unit shows
        // the recalled setup in the frame after next, or later when frames
        // were read late. Values still marked follow the recall.
        session.link.transmitCount = 0;
        session.link.takeOverFrames = RecallSettleFrames;
        // Values sent before the recall are superseded by it.
        ParamDesc* table = TableByNumber(session.tables, session.link.deviceFunction);
        for (int i = 0; i < TableRecordCount(session.link.deviceFunction); ++i) table[i].flags &= ~JustSent;
    }
    if (session.requests.bootRequest != 0 && !session.reply.commandQueued) {
        SetCommand(session, cmds.boot);
        session.reply.frame.bytes[4] = static_cast<uint8_t>(session.requests.bootRequest - 1);
        session.requests.bootRequest = 0;
    }
    return session.reply.commandQueued != 0;
}

// What an answer changed before it was written, put back when the port could
// not take it: the record it carried is marked again, the requests wait, and
// nothing counts the answer as sent.
struct AnswerUndo {
    UnitRequests requests;
    int32_t transmitCount;
    int32_t takeOverFrames;
    ParamDesc* record = nullptr;  // the record the answer carries, if any
    uint32_t recordFlags = 0;     // its flags before
};

AnswerUndo BeforeAnswer(const UnitSession& session) {
    return {session.requests, session.link.transmitCount, session.link.takeOverFrames};
}

void AnswerNotWritten(UnitSession& session, const AnswerUndo& undo) {
    session.requests = undo.requests;
    session.link.transmitCount = undo.transmitCount;
    session.link.takeOverFrames = undo.takeOverFrames;
    if (undo.record != nullptr) undo.record->flags = undo.recordFlags;
}

// Sends the first marked record and clears JustSent on the records the walk
// passes. The record is encoded before those lose JustSent, so that a switch
// command still knows which switches went out in the answers before.
void SendFirstPending(UnitSession& session, ParamDesc* table, int count, int function, AnswerUndo& undo) {
    int first = 0;
    while (first < count && !(table[first].flags & SendPending)) ++first;
    if (first < count) {
        session.reply.commandQueued = 1;
        session.requests.endMarkDue = 1;
        EncodeRecord(session, table[first], function);
    }
    for (int i = 0; i < first && i < count; ++i) table[i].flags &= ~JustSent;
    if (first == count) return;
    ParamDesc& r = table[first];
    undo.record = &r;
    undo.recordFlags = r.flags;
    // The first time a changed value goes out it gets the answers of a
    // change on the panel after it, whatever the count was (run down by the
    // values sent before it, by request answers, cleared by the watchdog,
    // set lower by a later change): the unit reports it only in the frame
    // after next, and until then its reports must bring the value back, not
    // replace it; a lost frame must be sent again. Values sent again after a
    // differing report (Resend) keep the count as it is, so that a value the
    // unit does not take is given up once the count has run out.
    if (!(r.flags & Resend) && session.link.transmitCount < SendHoldFrames) session.link.transmitCount = SendHoldFrames;
    r.flags &= ~(SendPending | Resend);
    r.flags |= JustSent;
}

// On exactly as the panel draws it, so that a value of 0.5 (a hand-edited
// file) is off on the panel and at the unit alike.
void SetSwitchBits(UnitSession& session, double value, uint32_t mask) {
    if (IsOn(value))
        session.link.switchWord |= mask;
    else
        session.link.switchWord &= ~mask;
}

}  // namespace

DeviceRequestCommands RequestCommandsFor(int function) {
    switch (function) {
        case FunctionDualMono: return {43, 44, 45};
        case FunctionStereo: return {31, 32, 33};
        case FunctionAnalyser: return {0, 0, 20};
        default: return {0, 0, 0};
    }
}

const ParamCommand* FindParamCommand(int function, int id) {
    if (function < FunctionDualMono || function > FunctionAnalyser) return nullptr;
    if (id < 0 || id >= IdSlots) return nullptr;
    const ParamCommand& c = Commands().byId[function - 1][id];
    return c.command < 0 ? nullptr : &c;
}

uint8_t HostChecksum(const uint8_t* frame) {
    const unsigned sum = frame[3] + frame[4] + frame[5] + frame[6];
    return static_cast<uint8_t>(0u - sum);
}

void EncodeValueBytes(Encoding encoding, double v, uint8_t out[3]) {
    out[0] = out[1] = out[2] = 0;
    switch (encoding) {
        case E::Byte:
            out[0] = static_cast<uint8_t>(TruncSafe(v) & 0xFF);
            break;
        case E::TenthsByte:
            out[0] = static_cast<uint8_t>(RoundSafe(v * 10.0) & 0xFF);
            break;
        case E::TenthsWord: {
            const int64_t n = RoundSafe(v * 10.0);
            out[0] = static_cast<uint8_t>(n & 0xFF);
            out[1] = static_cast<uint8_t>((n >> 8) & 0xFF);
            break;
        }
        case E::Signed24: {
            const int64_t n = TruncSafe(v);
            out[0] = static_cast<uint8_t>(n & 0xFF);
            out[1] = static_cast<uint8_t>((n >> 8) & 0xFF);
            out[2] = static_cast<uint8_t>((n >> 16) & 0xFF);
            break;
        }
        case E::Switch:
            break;
    }
}

void EncodeSwitch(UnitSession& session, const ParamDesc& record, uint32_t mask) {
    // The other switches go out as the unit last reported them, except those
    // the program is sending itself (marked, or sent and not yet confirmed):
    // the unit's next frame is already on the wire when an answer arrives, so
    // its last switch word may predate the switch command of the answer
    // before, and sending that word back would switch it back again.
    const int function = session.link.deviceFunction;
    for (const WireRecord& s : SwitchesOf(function)) {
        const ParamDesc* p = FindParam(session.tables, function, s.id);
        if (p == nullptr || !(p->flags & (SendPending | JustSent))) continue;
        const bool reportedOn = (session.link.switchWord & s.mask) != 0;
        if (reportedOn != IsOn(p->value)) SetSwitchBits(session, p->value, s.mask);
    }
    SetSwitchBits(session, record.value, mask);
    session.link.switchWord &= WordBits;
    session.reply.frame.bytes[3] = CmdSwitches;
    session.reply.frame.bytes[4] = static_cast<uint8_t>(session.link.switchWord & 0xFF);
    session.reply.frame.bytes[5] = static_cast<uint8_t>((session.link.switchWord >> 8) & 0xFF);
    session.reply.frame.bytes[6] = static_cast<uint8_t>((session.link.switchWord >> 16) & 0xFF);
}

void BuildAndSendReply(UnitSession& session) {
    session.reply.commandQueued = 0;
    session.reply.frame = {{'Q', 'E', 'N', CmdNone, 0, 0, 0, 0}};

    // Store and recall exist only in Dual Mono and Stereo (the Analyser has
    // no command for them); a request waits there untouched. While the unit
    // settles after a recall, marked values wait: its frames do not show the
    // recalled setup yet, and a switch command built on their switch word
    // would switch recalled switches back.
    AnswerUndo undo = BeforeAnswer(session);
    const int function = session.link.deviceFunction;
    if (function >= FunctionDualMono && function <= FunctionAnalyser &&
        !ServeRequests(session, RequestCommandsFor(function)) && session.link.takeOverFrames == 0)
        SendFirstPending(session, TableByNumber(session.tables, function), TableRecordCount(function), function, undo);

    if (!session.reply.commandQueued) {
        if (!session.requests.endMarkDue) return;
        session.reply.frame.bytes[3] = CmdEndOfChanges;
        session.requests.endMarkDue = 0;
    }
    session.reply.frame.bytes[7] = HostChecksum(session.reply.frame.bytes);
    if (!session.seams.portWrite(session.seams.context, session.reply.frame.bytes, HostFrameSize))
        AnswerNotWritten(session, undo);
}

void RequestParamChange(UnitSession& session, double value, int id, int table) {
    ParamDesc* p = FindParam(session.tables, table, id);
    if (p != nullptr) ApplyUserChange(session, *p, value, RaiseHoldByOne, SetupEffect::KeepState);
}
