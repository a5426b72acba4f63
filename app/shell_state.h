// Process-wide state of the application shell that needs no platform: the
// program's options (kept in the settings file QEN72.INI), the setup comment
// and the current setup file of each device function. Owned by the main
// window's thread; the port's event thread reads none of it.
#pragma once

#include <cstdint>

#include "setup/program_settings.h"
#include "setup/setup_file.h"

inline constexpr int SetupPathSize = 1000;
inline constexpr int SetupTitleSize = 256;
inline constexpr int FunctionSlots = 4;  // indexed by device function 0 to 3

// The options of the program (setup/program_settings.h).
extern ProgramSettingsData ProgramSettings;

// Comment of the current setup (at most 255 characters).
extern char SetupComment[SetupCommentSize];
// Current setup file of each function: full path and the bare file name the
// title shows. Index 0 (no function) has no file.
extern char CurrentSetupPath[FunctionSlots][SetupPathSize];
extern char CurrentSetupTitle[FunctionSlots][SetupTitleSize];

// Back to the start-up values. For tests.
void ResetShellState();
