// `qiv72ctl serve`: one process owns the link to each unit and serves every
// client on the network (remote/unit_server.h), each unit's link the
// tool's read loop on a serial port or a device server.
#pragma once

#include "ctl/ctl_options.h"
#include "remote/unit_server.h"

// The tool's link to a served unit: its port opened again and again,
// quietly, while it is missing or lost; `silenceMs` of silence open it
// afresh.
ServedLinkRunner SerialLinkRunner(int silenceMs = DefaultTimeoutMs);

// The command: serves until Ctrl+C (or SIGTERM, SIGHUP).
int RunServe(const CtlOptions& options);
