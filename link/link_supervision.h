// Supervision of the link to the unit on a 400 ms tick (the window
// program's timer, the command-line tool's clock): three ticks without a
// valid frame and the link counts as lost.
#pragma once

struct UnitSession;

inline constexpr unsigned SupervisionTimerMs = 400;
inline constexpr int SilenceTicksMax = 254;
inline constexpr int SilenceTicksLost = 3;  // the first tick that counts as lost

// One tick. Counts the session's silent ticks (the count stops at 254);
// from the third silent tick on, clears online and the transmit count and
// drops waiting store and recall requests (a waiting boot request stays),
// and returns true. The window program then updates the title, refreshes
// the mode and puts the meters at rest, on every such tick.
bool LinkSupervisionTick(UnitSession& session);

// The link is lost at once, as on the third silent tick: the port itself
// went away. The caller then does what it does after such a tick.
void MarkLinkLost(UnitSession& session);
