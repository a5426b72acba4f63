// The commands of qiv72ctl. Each opens the port, works the unit through the
// link core and returns an exit code (CtlExit); messages go to stderr.
#pragma once

#include "ctl/ctl_options.h"

struct UnitSession;

int RunCtlCommand(UnitSession& session, const CtlOptions& options);
