// The state of the link to one unit: what the receiver, the decoders and the
// encoder share with the program around them. Part of the unit's session
// (link/unit_session.h), on the thread that owns the session; a port's event
// thread reads none of it.
#pragma once

#include <cstdint>

inline constexpr int MemoryCount = 16;
inline constexpr int MemoryNameSize = 30;
inline constexpr int StoreNameSize = 12;

// A function's number is also its parameter table's (TableByNumber).
enum DeviceFunctionValue : int32_t { FunctionNone = 0, FunctionDualMono = 1, FunctionStereo = 2, FunctionAnalyser = 3 };

// What a boot request asks for: the unit's own numbering of the functions,
// which differs from the program's (the boot frame carries the code - 1).
enum BootCode : int32_t { BootNone = 0, BootDualMono = 1, BootAnalyser = 2, BootStereo = 3 };

constexpr BootCode BootCodeFor(int function) {
    switch (function) {
        case FunctionDualMono: return BootDualMono;
        case FunctionAnalyser: return BootAnalyser;
        case FunctionStereo: return BootStereo;
        default: return BootNone;
    }
}

struct LinkState {
    int32_t deviceFunction;
    int32_t online;
    int32_t silenceTicks;
    int32_t replyGate;
    int32_t transmitCount;
    // Set whenever the user's setup changes (an edit, or a setting the unit
    // reports differently); cleared when the setup is saved or loaded.
    int32_t unsavedChanges;
    // Valid frames still to be taken over as they are: their settings and
    // switches follow the unit whatever transmitCount says (marked records
    // keep their protection) and their answers do not count it down. One
    // after a link loss or a change of function; a few after a recall,
    // during which marked values wait.
    int32_t takeOverFrames;
    uint32_t switchWord;  // 24 bits
    // Entry n (1 to 16) is the name of memory n as the unit last reported
    // it; entry 0 collects names whose memory number is out of range.
    char memoryNames[MemoryCount + 1][MemoryNameSize];
    int32_t currentMemory;
};

// Requests that ride on the next answers, ahead of parameter changes.
struct UnitRequests {
    int32_t storeSlot;
    int32_t storeNameChunksLeft;
    char storeName[StoreNameSize];
    int32_t recallSlot;
    int32_t bootRequest;  // a BootCode
    int32_t endMarkDue;
};
