/*
 * Turns unit state into list positions, list entry texts, a port name, a help file name and the
 * main window title, with no window calls. Each text formatter clamps snprintf's would-be length
 * to what the buffer really got. The title keeps its head and tail marks whole by cutting only the
 * setup name.
 */
#include "app/dialog_rules.h"

#include <cstdio>
#include <cstring>

const char* const PortChoices[PortChoiceCount] = {"COM1", "COM2", "COM3", "COM4"};

// Memory numbers count from 1 and list positions from 0, so memory 5 gives position 4. Zero, a
// negative number or one above the function's count gives position 0.
int PreselectedMemoryPosition(int currentMemory, int function) {
    if (currentMemory < 1 || currentMemory > MemoryCountFor(function)) return 0;
    return currentMemory - 1;
}

int FormatStoreEntry(int memory, char* out, size_t size) {
    const int n = std::snprintf(out, size, "%2i", memory);
    // snprintf returns the uncut length, and a value at or above size means the text was cut. For
    // example, memory 123 into 3 bytes writes "12" and returns 2.
    return n < 0 ? 0 : (static_cast<size_t>(n) < size ? n : static_cast<int>(size) - 1);
}

int FormatRecallEntry(int memory, const char* name, char* out, size_t size) {
    const int n = std::snprintf(out, size, "%2i: %s", memory, name);
    return n < 0 ? 0 : (static_cast<size_t>(n) < size ? n : static_cast<int>(size) - 1);
}

bool SetPortName(const char* name, char (&out)[PortNameSize]) {
    const size_t n = std::strlen(name);
    // The name and its terminator must both fit in out. Copying n + 1 bytes takes the terminator
    // along.
    if (n == 0 || n >= PortNameSize) return false;
    std::memcpy(out, name, n + 1);
    return true;
}

const char* HelpFileName(int language, int function) {
    static const char* const files[2][4] = {
        {"qiv72n_d.hlp", "qiv72_d.hlp", "qiv72s_d.hlp", "qivana_d.hlp"},
        {"qiv72n_e.hlp", "qiv72s_e.hlp", "qiv72_e.hlp", "qivana_e.hlp"},
    };
    const int l = language == HelpEnglish ? 1 : 0;
    const int f = (function >= 0 && function <= 3) ? function : 0;
    return files[l][f];
}

int ComposeWindowTitle(const TitleInputs& in, char* out, size_t size) {
    if (out == nullptr || size == 0) return 0;
    static const char* const prefixes[4] = {
        "KOV QIV-72 - No Operation",
        "KOV QIV-72 Dual Mono Remote Control - ",
        "KOV QIV-72 Stereo Remote Control - ",
        "KOV QIV-72 Audio Analyser - ",
    };
    const int f = (in.function >= 0 && in.function <= 3) ? in.function : 0;
    // The title never exceeds TitleCapacity, even for a larger buffer. A smaller size shrinks the
    // room left for the setup name.
    const size_t cap = size < static_cast<size_t>(TitleCapacity) ? size : static_cast<size_t>(TitleCapacity);
    const size_t room = cap - 1;  // characters, without the terminator

    char head[64];
    char tail[32];
    std::snprintf(head, sizeof head, "%s", prefixes[f]);
    tail[0] = '\0';
    const char* setupTitle = "";
    if (f != 0) {
        std::strncat(head, in.online ? "ONLINE" : "OFFLINE", sizeof head - std::strlen(head) - 1);
        std::strncat(head, " : ", sizeof head - std::strlen(head) - 1);
        setupTitle = in.setupTitle != nullptr ? in.setupTitle : "";
        // The tail is at most "*", one side mark and the transmit mark: 24 characters, which fit
        // its 32 bytes.
        if (in.unsavedChanges) std::strcat(tail, "*");
        if (in.compareSide == 'A') std::strcat(tail, " [A]");
        if (in.compareSide == 'B') std::strcat(tail, " [B]");
        if (in.transmitCount > 0 && in.online) std::strcat(tail, "  Transmitting ... ");
    }

    const size_t headLen = std::strlen(head);
    const size_t tailLen = std::strlen(tail);
    size_t titleLen = std::strlen(setupTitle);
    const char* ellipsis = "";
    const size_t fixed = headLen + tailLen;
    // Only the setup name gives way. With room 255, head and tail 60 and a 200-character name, the
    // name keeps 192 characters and "..." follows, 255 in all. With fewer than three characters to
    // spare, both the name and the dots are dropped.
    if (fixed + titleLen > room) {
        constexpr size_t dots = 3;
        const size_t left = room > fixed + dots ? room - fixed - dots : 0;
        titleLen = left;
        ellipsis = room >= fixed + dots ? "..." : "";
    }
    const int n = std::snprintf(out, cap, "%s%.*s%s%s", head, static_cast<int>(titleLen), setupTitle, ellipsis, tail);
    return n < 0 ? 0 : (static_cast<size_t>(n) < cap ? n : static_cast<int>(cap) - 1);
}
