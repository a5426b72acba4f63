// Everything that belongs to one unit on its link: its parameter tables
// (each record's value and flags still travel with the record), the live
// state kept beside them position for position (a band's hold count), the
// link state, the
// receiver, the answer being written, the requests waiting to go out, the
// undo history and A/B compare, and the seams to the program around it. A
// plain struct: each program keeps its sessions in static storage, starts
// them with StartSession and hands them to every call; nothing in it is
// allocated, per frame or per edit. The history takes about 4 MB, so a
// session never lives on a stack. One thread at a time touches a session
// (the one that owns it); two sessions share nothing.
#pragma once

#include "link/edit_history.h"
#include "link/frame_receiver.h"
#include "link/host_encoder.h"
#include "link/link_seams.h"
#include "link/link_state.h"

struct UnitSession {
    ParamTables tables;
    ParamStates states;  // position for position with tables
    LinkState link;
    FrameReceiverState receiver;
    ReplyState reply;
    UnitRequests requests;
    EditHistory history;
    LinkSeams seams = InertLinkSeams;
};

// The state of `record`, a record of the session's tables.
inline ParamState& StateOf(UnitSession& session, const ParamDesc& record) {
    return StateOf(session.states, session.tables, record);
}
inline const ParamState& StateOf(const UnitSession& session, const ParamDesc& record) {
    return StateOf(session.states, session.tables, record);
}

// Puts the whole session back to its start-up state and hands it `seams`.
void StartSession(UnitSession& session, const LinkSeams& seams);
