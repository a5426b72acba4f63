/*
 * Decides what to do with a setup file opened from outside, from whether a unit answers and which
 * function it runs, and words the message and file name shown for it. DecideSetupOpen chooses the
 * step; FormatSetupOfOtherFunction words the refusal when the unit runs another function;
 * SetupFileNameOf gives the title.
 */
#include "app/setup_open_request.h"

#include <cstdio>

#include "link/link_state.h"
#include "link/link_supervision.h"

namespace {

const char* FunctionName(int function) {
    switch (function) {
        case FunctionDualMono: return "Dual Mono";
        case FunctionStereo: return "Stereo";
        case FunctionAnalyser: return "Analyser";
        default: return "no";
    }
}

}  // namespace

SetupOpenStep DecideSetupOpen(int fileFunction, const LinkState& link) {
    if (link.online != 0) {
        // A unit answers: its function is the one to load into; the file
        // never boots it.
        if (link.deviceFunction == FunctionNone) return SetupOpenStep::Wait;
        return link.deviceFunction == fileFunction ? SetupOpenStep::Load : SetupOpenStep::OtherFunction;
    }
    // Right after the start a unit may still be about to answer.
    if (link.silenceTicks < SilenceTicksLost) return SetupOpenStep::Wait;
    // Offline, once the unit counts as lost, a file for the function already chosen loads without
    // a switch.
    return link.deviceFunction == fileFunction ? SetupOpenStep::Load : SetupOpenStep::SwitchAndLoad;
}

int FormatSetupOfOtherFunction(const char* path, int fileFunction, int unitFunction, char* out, size_t size) {
    if (size == 0) return 0;
    const int n = std::snprintf(out, size, "File %s is a %s setup, and the unit runs %s.\nNothing was loaded.", path,
                                FunctionName(fileFunction), FunctionName(unitFunction));
    if (n < 0) return 0;
    // snprintf returns the full length it wanted, so a longer message is cut: 120 characters into
    // 100 bytes returns 99.
    return static_cast<size_t>(n) < size ? n : static_cast<int>(size) - 1;
}

// Returns a pointer into `path`, not a copy: "C:\a\b.c72" gives "b.c72", "C:b.c72" gives "b.c72",
// and a path ending in a separator gives an empty name.
const char* SetupFileNameOf(const char* path) {
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    return name;
}
