// Everything that belongs to one unit on its link: the link state, the
// receiver, the answer being written, the requests waiting to go out and
// the undo history and A/B compare, and the seams to the program around it. A plain struct: each program keeps its
// sessions in static storage and hands them to every call, and nothing in it
// is allocated, per frame or per edit. A session in static storage starts
// as the link does at start-up, with inert seams; the history alone takes
// about 4 MB, so a session never lives on a stack. One thread at a time
// touches a session (the one that owns it).
#pragma once

#include "link/edit_history.h"
#include "link/frame_receiver.h"
#include "link/host_encoder.h"
#include "link/link_seams.h"
#include "link/link_state.h"

struct UnitSession {
    LinkState link;
    FrameReceiverState receiver;
    ReplyState reply;
    UnitRequests requests;
    EditHistory history;
    LinkSeams seams = InertLinkSeams;
};

// Puts the whole session back to its start-up state and hands it `seams`.
void StartSession(UnitSession& session, const LinkSeams& seams);
