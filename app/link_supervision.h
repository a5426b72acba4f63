// The window program's side of the link supervision (link/link_supervision.h):
// once the link counts as lost, the meters of the shown function are put at
// rest; a failure of the port is told to the user.
#pragma once

#include "link/link_supervision.h"
#include "link/port_result.h"

struct UnitSession;

// Meters and readouts of `function` at rest: gain reduction and gain meters
// at 0, level bars, peak marks and peak readouts at -138; in the Analyser,
// all run-time display records at -138, every one redrawn. Then asks the
// panels to redraw what changed.
void PutMetersAtRest(UnitSession& session, int function);

// What the user is told about a failure of the serial port, in the words the
// program has always used. The system's error code is not shown.
struct PortFailureNotice {
    const char* text;
    const char* caption;  // null: the system's default caption
    bool ownedByWindow;   // owned by the main window, else a box without owner
    bool beep;            // the warning beep first
};
// Null for a result the user is not told about: success, and a thread that
// could not be started (the link just stays offline).
const PortFailureNotice* PortFailureNoticeFor(PortError error);
