/*
 * Counts the session's silent supervision ticks and, from the loss threshold on, takes the link
 * offline and drops waiting store and recall requests.
 */
#include "link/link_supervision.h"

#include "link/unit_session.h"

bool LinkSupervisionTick(UnitSession& session) {
    if (session.link.silenceTicks < SilenceTicksMax) ++session.link.silenceTicks;
    if (session.link.silenceTicks < SilenceTicksLost) return false;
    MarkLinkLost(session);
    return true;
}

void MarkLinkLost(UnitSession& session) {
    // Later ticks then keep reporting the link lost until the count is reset.
    if (session.link.silenceTicks < SilenceTicksLost) session.link.silenceTicks = SilenceTicksLost;
    session.link.online = 0;
    session.link.transmitCount = 0;
    session.requests.recallSlot = 0;
    session.requests.storeSlot = 0;
    session.requests.storeNameChunksLeft = 0;
}
