#include "link/unit_session.h"

#include <cstring>
#include <type_traits>

// Every part's start-up state is all zero, which a large history gets
// without a temporary copy on the stack.
static_assert(std::is_trivially_copyable_v<UnitSession>);

void StartSession(UnitSession& session, const LinkSeams& seams) {
    std::memset(static_cast<void*>(&session), 0, sizeof session);
    session.seams = seams;
}
