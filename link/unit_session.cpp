#include "link/unit_session.h"

#include <cstring>
#include <type_traits>

// Every part but the tables starts all zero, which a large history gets
// without a temporary copy on the stack.
static_assert(std::is_trivially_copyable_v<UnitSession>);

void StartSession(UnitSession& session, const LinkSeams& seams) {
    std::memset(static_cast<void*>(&session), 0, sizeof session);
    session.tables = StartTables();
    session.seams = seams;
}
