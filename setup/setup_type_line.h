// Whether a file is a setup file at all: its first line must be the type
// line of one of the device functions. A file of another kind (picked with
// "All Files") would otherwise become the current setup and be overwritten
// with setup text at the next save.
#pragma once

#include <cstddef>

// True when the first line of `start` (the file's first `length` bytes,
// enough to hold the whole line) is the type line of Dual Mono, Stereo or
// Analyser, with a LF, CRLF or the end of the bytes after it.
bool StartsWithSetupTypeLine(const char* start, size_t length);

// The function (1 to 3) whose type line that first line is; 0 for none.
int SetupFunctionOfTypeLine(const char* start, size_t length);

// "File %s is no QIV-72 setup file.\nNothing was loaded." Returns the length
// written, cut to `size` - 1.
int FormatNotASetupFile(const char* path, char* out, size_t size);
