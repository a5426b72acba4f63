// Rules of the shell's dialogs and window texts that need no platform: the
// setup memory lists (the memories and the store name themselves are the
// unit's: link/unit_memories.h), the port name, the help file choice and the
// window title. The Windows side only moves texts in and out of controls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/shell_state.h"
#include "link/link_state.h"
#include "link/unit_memories.h"

// The list position the store and recall dialogs select when they open: the
// unit's current memory, or the first one when the unit reports none or a
// number the function does not have.
int PreselectedMemoryPosition(int currentMemory, int function);

// List entries: "%2i" in the store dialog, "%2i: %s" in the recall dialog.
// Both return the length written (cut to `size` - 1).
int FormatStoreEntry(int memory, char* out, size_t size);
int FormatRecallEntry(int memory, const char* name, char* out, size_t size);

// The comment dialog keeps at most this many characters.
inline constexpr int CommentMax = 254;

// The port names the port dialog offers.
inline constexpr int PortChoiceCount = 4;
extern const char* const PortChoices[PortChoiceCount];

// Copies a port name that fits the 7-character field; false (and `out`
// unchanged) for an empty or longer name.
bool SetPortName(const char* name, char (&out)[PortNameSize]);

// The help file of a help language and a device function. A language other
// than English gives the German file; a function outside 0 to 3 gives the
// file of no function.
const char* HelpFileName(int language, int function);

// Help topics of the dialogs and menu items.
inline constexpr int HelpTopicOperation = 210;
inline constexpr int HelpTopicPortDialog = 222;
inline constexpr int HelpTopicRecall = 250;
inline constexpr int HelpTopicStore = 251;
inline constexpr int HelpTopicWebRemote = 350;

// The main window title: 255 characters and a terminator at most.
inline constexpr int TitleCapacity = 256;

struct TitleInputs {
    int function;
    bool online;
    const char* setupTitle;
    bool unsavedChanges;
    int32_t transmitCount;
    // 'A' or 'B' once the user compares two setups of the function, else 0.
    char compareSide = 0;
};

// Composes the title into `out` (at least TitleCapacity bytes). A setup
// file name too long for the title is shortened at its end, marked by
// "...", so that the marks behind it ("*", "  Transmitting ... ") still
// show. Returns the length.
int ComposeWindowTitle(const TitleInputs& in, char* out, size_t size);
