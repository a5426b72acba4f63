/*
 * Gives every fuzz target one shared session: FuzzResetTables restarts it with inert seams,
 * FuzzFreshStart also spends the first four input bytes on pending requests, user-marked records
 * and analyser switches, and FuzzCheckInvariants aborts when receiver or link values leave their
 * ranges.
 */
#include "fuzz/fuzz_support.h"

#include <cstdlib>
#include <cstring>

#include "link/frame_receiver.h"
#include "link/link_state.h"
#include "link/user_change.h"
#include "model/param_ids.h"
#include "model/param_tables.h"

UnitSession Unit;

void FuzzResetTables() { StartSession(Unit, InertLinkSeams); }

void FuzzFreshStart(const uint8_t*& data, size_t& size) {
    FuzzResetTables();
    // Inputs under four bytes get only the reset and keep every byte for the frames.
    if (size < 4) return;
    const uint8_t setup = data[0];
    Unit.link.transmitCount = data[1] % 12;
    if (setup & 0x01) {
        // Byte 2 serves store, recall, boot and peak hold alike; 20 gives slot 1 + 20 % 16 = 5 and
        // boot 1 + 20 % 3 = 3.
        Unit.requests.storeSlot = 1 + data[2] % 16;
        Unit.requests.storeNameChunksLeft = 4;
        std::memcpy(Unit.requests.storeName, "@@FUZZ@@@@@@", StoreNameSize);
    }
    if (setup & 0x02) Unit.requests.recallSlot = 1 + data[2] % 16;
    if (setup & 0x04) Unit.requests.bootRequest = 1 + data[2] % 3;
    // Mark a record of each table as changed by the user.
    for (int t = TableDualMono; t <= TableAnalyser; ++t) {
        ParamDesc* table = TableByNumber(Unit.tables, t);
        // Byte 3 picks the index modulo each table's own record count.
        ParamDesc& r = table[data[3] % TableRecordCount(t)];
        if (setup & 0x08) CommitUserValue(Unit, r, r.max, 5);
        if (setup & 0x10) r.flags |= Dragging;
    }
    if (setup & 0x20) FindParam(Unit.tables, TableAnalyser, AnalyserInstantHoldId)->value = 1.0;
    if (setup & 0x40) FindParam(Unit.tables, TableAnalyser, AnalyserFreezeId)->value = 1.0;
    if (setup & 0x80) FindParam(Unit.tables, TableAnalyser, AnalyserPeakHoldId)->value = data[2] * 1e6;  // absurd
    // The caller's pointer and size move past the set-up bytes.
    data += 4;
    size -= 4;
}

void FuzzCheckInvariants() {
    const FrameReceiverState& r = Unit.receiver;
    if (r.collectedCount < 0 || r.collectedCount > MaxCollected) std::abort();
    if (Unit.link.deviceFunction < FunctionNone || Unit.link.deviceFunction > FunctionAnalyser) std::abort();
    if (Unit.link.transmitCount < 0) std::abort();
    if (Unit.requests.storeNameChunksLeft < 0) std::abort();
    if (Unit.link.memoryNames[0][MemoryNameSize - 1] != 0) std::abort();
}
