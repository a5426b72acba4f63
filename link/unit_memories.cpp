#include "link/unit_memories.h"

#include <cstring>

#include "link/unit_session.h"

int MemoryCountFor(int function) {
    switch (function) {
        case FunctionDualMono: return 16;
        case FunctionStereo: return 6;
        default: return 0;
    }
}

const char* MemoryNameAtPosition(UnitSession& session, int position) {
    if (position < 0 || position >= MemoryCount) return "";
    const char* name = session.link.memoryNames[position + 1];
    // The unit's names are 10 characters in a larger field; make sure the
    // field ends even if a name ever filled it.
    return std::memchr(name, '\0', MemoryNameSize) != nullptr ? name : "";
}

StoreNameResult BuildStoreName(const char* typed, char (&storeName)[StoreNameSize]) {
    // At most 19 characters, cut at the first blank from the 11th on.
    char name[StoreNameReadMax + 1] = {};
    size_t n = 0;
    while (n < StoreNameReadMax && typed[n] != '\0') {
        if (typed[n] == ' ' && n >= StoreNameLetters) break;
        name[n] = typed[n];
        ++n;
    }
    if (n > StoreNameLetters) return StoreNameResult::TooLong;

    storeName[0] = StoreFill;
    storeName[1] = StoreFill;
    for (size_t i = 0; i < StoreNameLetters; ++i) {
        const char c = i < n ? name[i] : StoreFill;
        storeName[2 + i] = c == ' ' ? StoreFill : c;
    }
    return StoreNameResult::Accepted;
}
