// Undo history and A/B compare: a ring of steps per function whose records
// live in a ring of entries, and the open step gathered apart so that a step
// that changes nothing never touches what can be redone.
#include "link/edit_history.h"

#include <cmath>
#include <cstring>

#include "link/host_encoder.h"
#include "link/link_state.h"
#include "link/unit_session.h"
#include "link/user_change.h"

namespace {

bool ValidFunction(int function) { return function >= FunctionDualMono && function <= FunctionAnalyser; }

FunctionHistory& HistoryOf(UnitSession& session, int function) {
    return session.history.functions[function - FunctionDualMono];
}

ParamDesc* TableOf(UnitSession& session, int function) {
    switch (function) {
        case FunctionDualMono: return session.tables.dualMono;
        case FunctionStereo: return session.tables.stereo;
        case FunctionAnalyser: return session.tables.analyser;
        default: return nullptr;
    }
}

int CountOf(int function) {
    switch (function) {
        case FunctionDualMono: return DualMonoCount;
        case FunctionStereo: return StereoCount;
        case FunctionAnalyser: return AnalyserCount;
        default: return 0;
    }
}

// The function whose settings table holds `record`, and its position there.
int FunctionOfRecord(UnitSession& session, const ParamDesc& record, int& position) {
    for (int f = FunctionDualMono; f <= FunctionAnalyser; ++f) {
        const ParamDesc* table = TableOf(session, f);
        // Compared as addresses, so that a record of another table is never
        // taken for one of these.
        const uintptr_t at = reinterpret_cast<uintptr_t>(&record);
        const uintptr_t first = reinterpret_cast<uintptr_t>(table);
        const uintptr_t end = reinterpret_cast<uintptr_t>(table + CountOf(f));
        if (at >= first && at < end) {
            position = static_cast<int>((at - first) / sizeof(ParamDesc));
            return f;
        }
    }
    return FunctionNone;
}

// Equal as the history sees it: the same value, or two values that are no
// numbers at all.
bool SameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The value of one record goes to the unit the way the step's values went,
// through the rule every user change takes. Undo and redo are edits the user
// sees: the setup becomes unsaved whatever the step was.
void SendValue(UnitSession& session, ParamDesc& r, double v, const Step& step) {
    switch (step.kind) {
        case StepKind::Drag:
        case StepKind::Dialog:
            ApplyUserChange(session, r, v, HoldFor(step.holdFrames), SetupEffect::MarkUnsaved);
            break;
        case StepKind::Load:
            // A load holds its values for its hold and one answer more per
            // changed record, never less than the count already runs.
            if (ClampToLimits(r, v) != r.value && session.link.transmitCount < step.holdFrames)
                session.link.transmitCount = step.holdFrames;
            ApplyUserChange(session, r, v, RaiseHoldByOne, SetupEffect::MarkUnsaved);
            break;
        case StepKind::Command: ApplyUserChange(session, r, v, RaiseHoldByOne, SetupEffect::MarkUnsaved); break;
    }
}

void DropOldestStep(FunctionHistory& h) {
    ++h.oldest;
    if (h.cursor < h.oldest) h.cursor = h.oldest;
}

// Appends the gathered step to its function's history; what could be redone
// is gone.
void CommitGathered(UnitSession& session) {
    FunctionHistory& h = HistoryOf(session, session.history.gathering.function);
    if (h.newest > h.cursor) h.entryEnd = h.steps[h.cursor % HistoryStepCapacity].firstEntry;
    h.newest = h.cursor;
    const uint64_t count = static_cast<uint64_t>(session.history.gathering.count);
    while (h.newest - h.oldest >= static_cast<uint64_t>(HistoryStepCapacity)) DropOldestStep(h);
    while (h.oldest < h.newest &&
           h.entryEnd + count - h.steps[h.oldest % HistoryStepCapacity].firstEntry > HistoryEntryCapacity)
        DropOldestStep(h);
    Step step = session.history.gathering.step;
    step.firstEntry = h.entryEnd;
    step.count = static_cast<uint16_t>(count);
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t at = (h.entryEnd + i) % HistoryEntryCapacity;
        h.entryRecord[at] = session.history.gathering.record[i];
        h.entryBefore[at] = session.history.gathering.before[i];
        h.entryAfter[at] = session.history.gathering.after[i];
    }
    h.entryEnd += count;
    h.steps[h.newest % HistoryStepCapacity] = step;
    ++h.newest;
    h.cursor = h.newest;
}

void StartGathering(UnitSession& session, int function, StepKind kind, int holdFrames) {
    session.history.gathering.open = true;
    session.history.gathering.function = function;
    session.history.gathering.count = 0;
    session.history.gathering.step = {};
    session.history.gathering.step.kind = kind;
    session.history.gathering.step.holdFrames = static_cast<int16_t>(holdFrames);
    if (ValidFunction(function)) {
        session.history.gathering.step.compareBefore = HistoryOf(session, function).compare;
        session.history.gathering.step.compareAfter = HistoryOf(session, function).compare;
    }
}

// Notes a change of record `position` in the gathered step, keeping the
// value from before the step's first change of it.
void Gather(UnitSession& session, int position, double before, double after) {
    for (int i = 0; i < session.history.gathering.count; ++i) {
        if (session.history.gathering.record[i] == position) {
            session.history.gathering.after[i] = after;
            return;
        }
    }
    const int i = session.history.gathering.count++;
    session.history.gathering.record[i] = static_cast<uint8_t>(position);
    session.history.gathering.before[i] = before;
    session.history.gathering.after[i] = after;
}

void FinishGathering(UnitSession& session) {
    session.history.gathering.open = false;
    if (!ValidFunction(session.history.gathering.function)) return;
    int kept = 0;
    for (int i = 0; i < session.history.gathering.count; ++i) {
        if (SameValue(session.history.gathering.before[i], session.history.gathering.after[i])) continue;
        session.history.gathering.record[kept] = session.history.gathering.record[i];
        session.history.gathering.before[kept] = session.history.gathering.before[i];
        session.history.gathering.after[kept] = session.history.gathering.after[i];
        ++kept;
    }
    session.history.gathering.count = kept;
    const CompareState& a = session.history.gathering.step.compareBefore;
    const CompareState& b = session.history.gathering.step.compareAfter;
    const bool compareChanged = a.inUse != b.inUse || a.shown != b.shown;
    if (kept > 0 || compareChanged) CommitGathered(session);
}

// Gives every entry of the step its value from before (undo) or after
// (redo), on the side the step changed.
void ApplyStep(UnitSession& session, int function, const Step& step, bool undo) {
    FunctionHistory& h = HistoryOf(session, function);
    ParamDesc* table = TableOf(session, function);
    for (uint64_t i = 0; i < step.count; ++i) {
        const uint64_t at = (step.firstEntry + i) % HistoryEntryCapacity;
        const int position = h.entryRecord[at];
        const double target = undo ? h.entryBefore[at] : h.entryAfter[at];
        if (step.hiddenSide) {
            h.hidden[position] = target;
            continue;
        }
        if (step.swapsSides) h.hidden[position] = undo ? h.entryAfter[at] : h.entryBefore[at];
        SendValue(session, table[position], target, step);
    }
    h.compare = undo ? step.compareBefore : step.compareAfter;
}

}  // namespace

void BeginUserStep(UnitSession& session, StepKind kind, int holdFrames) {
    if (session.history.gathering.open) FinishGathering(session);
    StartGathering(session, FunctionNone, kind, holdFrames);
}

void NoteUserChange(UnitSession& session, const ParamDesc& record, double before, StepKind kind, int holdFrames) {
    int position = 0;
    const int function = FunctionOfRecord(session, record, position);
    if (function == FunctionNone) return;
    const bool single = !session.history.gathering.open;
    if (single) StartGathering(session, function, kind, holdFrames);
    // The step belongs to the function of its first record; a record of
    // another function cannot join it.
    if (session.history.gathering.function == FunctionNone) {
        session.history.gathering.function = function;
        session.history.gathering.step.compareBefore = HistoryOf(session, function).compare;
        session.history.gathering.step.compareAfter = HistoryOf(session, function).compare;
    }
    if (session.history.gathering.function == function) Gather(session, position, before, record.value);
    if (single) FinishGathering(session);
}

void EndUserStep(UnitSession& session) {
    if (session.history.gathering.open) FinishGathering(session);
}

bool UserStepOpen(UnitSession& session) { return session.history.gathering.open; }

bool CanUndo(UnitSession& session, int function) {
    if (!ValidFunction(function)) return false;
    const FunctionHistory& h = HistoryOf(session, function);
    return h.cursor > h.oldest;
}

bool CanRedo(UnitSession& session, int function) {
    if (!ValidFunction(function)) return false;
    const FunctionHistory& h = HistoryOf(session, function);
    return h.newest > h.cursor;
}

bool UndoStep(UnitSession& session, int function) {
    if (session.history.gathering.open || !CanUndo(session, function)) return false;
    FunctionHistory& h = HistoryOf(session, function);
    --h.cursor;
    ApplyStep(session, function, h.steps[h.cursor % HistoryStepCapacity], true);
    return true;
}

bool RedoStep(UnitSession& session, int function) {
    if (session.history.gathering.open || !CanRedo(session, function)) return false;
    FunctionHistory& h = HistoryOf(session, function);
    ApplyStep(session, function, h.steps[h.cursor % HistoryStepCapacity], false);
    ++h.cursor;
    return true;
}

bool CompareInUse(UnitSession& session, int function) {
    return ValidFunction(function) && HistoryOf(session, function).compare.inUse;
}

CompareSide ShownCompareSide(UnitSession& session, int function) {
    return ValidFunction(function) ? HistoryOf(session, function).compare.shown : CompareSide::A;
}

void ToggleCompare(UnitSession& session, int function) {
    if (!ValidFunction(function) || session.history.gathering.open) return;
    FunctionHistory& h = HistoryOf(session, function);
    ParamDesc* table = TableOf(session, function);
    const int count = CountOf(function);
    StartGathering(session, function, StepKind::Load, SendHoldFrames);
    if (!h.compare.inUse) {
        // B starts as a copy of A: nothing changes on the unit.
        for (int i = 0; i < count; ++i) h.hidden[i] = table[i].value;
        h.compare = {true, CompareSide::B};
    } else {
        session.history.gathering.step.swapsSides = true;
        for (int i = 0; i < count; ++i) {
            ParamDesc& r = table[i];
            if (!IsSavedKind(r.kind) || SameValue(r.value, h.hidden[i])) continue;
            const double shown = r.value;
            SendValue(session, r, h.hidden[i], session.history.gathering.step);
            h.hidden[i] = shown;
            Gather(session, i, shown, r.value);
        }
        h.compare.shown = h.compare.shown == CompareSide::A ? CompareSide::B : CompareSide::A;
    }
    session.history.gathering.step.compareAfter = h.compare;
    FinishGathering(session);
}

void CopyCompareSide(UnitSession& session, int function, CompareSide target) {
    if (!CompareInUse(session, function) || session.history.gathering.open) return;
    FunctionHistory& h = HistoryOf(session, function);
    ParamDesc* table = TableOf(session, function);
    const int count = CountOf(function);
    StartGathering(session, function, StepKind::Load, SendHoldFrames);
    const bool ontoShown = h.compare.shown == target;
    session.history.gathering.step.hiddenSide = !ontoShown;
    for (int i = 0; i < count; ++i) {
        ParamDesc& r = table[i];
        if (!IsSavedKind(r.kind) || SameValue(r.value, h.hidden[i])) continue;
        if (ontoShown) {
            const double before = r.value;
            SendValue(session, r, h.hidden[i], session.history.gathering.step);
            Gather(session, i, before, r.value);
        } else {
            Gather(session, i, h.hidden[i], r.value);
            h.hidden[i] = r.value;
        }
    }
    FinishGathering(session);
}
