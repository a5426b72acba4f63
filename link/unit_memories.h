// The unit's setup memories: how many a device function has, the names the
// unit reports for them, and the name a store request carries.
#pragma once

#include "link/link_state.h"

struct UnitSession;

// Setup memories of the unit in a device function: 16 in Dual Mono, 6 in
// Stereo, none otherwise.
int MemoryCountFor(int function);

// The unit's name of the memory at list position `position` (memory
// position + 1); an empty text for a position outside 0 to 15.
const char* MemoryNameAtPosition(UnitSession& session, int position);

// A memory name has at most this many letters, as typed and as the unit
// reports it.
inline constexpr int StoreNameLetters = 10;
// The store dialog reads at most this many characters of the name.
inline constexpr int StoreNameReadMax = 19;
inline constexpr char StoreFill = '@';
// The store name goes to the unit in four chunks of three characters.
inline constexpr int StoreNameChunks = StoreNameSize / 3;

enum class StoreNameResult { Accepted, TooLong };

// Turns the typed name into the 12 characters the unit receives: blanks
// after the tenth character end the name; a longer name is refused;
// otherwise two fill characters, the name, and fill characters up to ten,
// with every blank sent as a fill character.
StoreNameResult BuildStoreName(const char* typed, char (&storeName)[StoreNameSize]);
