/*
 * Clamps, compares and stores a user's value on a record, then updates the session's hold and
 * unsaved mark; CommitUserValue is this path with a fresh hold and an unsaved setup.
 */
#include "link/user_change.h"

#include "link/unit_session.h"

bool ApplyUserChange(UnitSession& session, ParamDesc& record, double value, ChangeHold hold, SetupEffect setup) {
    const double v = ClampToLimits(record, value);
    if (v == record.value) return false;
    record.value = v;
    record.flags |= UserChangeFlags;
    // Clearing Resend after the OR leaves it clear even if UserChangeFlags holds it, so a retry
    // the decoder marked becomes a plain change.
    record.flags &= ~Resend;
    if (hold.rule == ChangeHold::Rule::SetTo)
        session.link.transmitCount = hold.frames;
    else
        ++session.link.transmitCount;
    if (setup == SetupEffect::MarkUnsaved) session.link.unsavedChanges = 1;
    return true;
}

bool CommitUserValue(UnitSession& session, ParamDesc& record, double newValue, int holdFrames) {
    return ApplyUserChange(session, record, newValue, HoldFor(holdFrames), SetupEffect::MarkUnsaved);
}
