// A setup file the program is asked to open from outside: named on its
// command line (a double-click on a .c72, .s72 or .a72 file starts the
// program so), or handed over by a second start while the program runs.
// It is loaded as File > Open loads, into the function the file is for,
// once the link has shown whether a unit answers and which function it runs.
#pragma once

#include <cstddef>

struct LinkState;

enum class SetupOpenStep {
    Wait,           // not yet known whether a unit answers
    Load,           // the function shown is the file's
    SwitchAndLoad,  // offline: the file's function is chosen as Offline Mode does, then loaded
    OtherFunction,  // the unit runs another function; nothing is loaded
};

// What to do now with a file for `fileFunction` (1 to 3).
SetupOpenStep DecideSetupOpen(int fileFunction, const LinkState& link);

// "File %s is a %s setup, and the unit runs %s.\nNothing was loaded."
// Returns the length written, cut to `size` - 1.
int FormatSetupOfOtherFunction(const char* path, int fileFunction, int unitFunction, char* out, size_t size);

// The file name of `path` without its folder (after the last \, / or :).
const char* SetupFileNameOf(const char* path);
