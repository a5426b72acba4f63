// Which port names the program opens. A name from QEN72.INI, the registry
// or the port dialog goes into the device namespace ("\\.\" in front of
// it), where any other device (a pipe, a disk, GLOBALROOT\...) could be
// named: only COM1 to COM256 are taken.
#pragma once

#include <cstddef>

inline constexpr int MaxComPortNumber = 256;

// The number of a "COMn" name (any case, n from 1 to 256 without a leading
// zero), or -1 for any other name.
int ComPortNumberOf(const char* name);

// "\\.\" and the name into `path` (`capacity` characters with the
// terminator); false, and `path` an empty text, for a name that is no COM1
// to COM256 or does not fit.
bool FormatComDevicePath(const char* name, wchar_t* path, size_t capacity);
