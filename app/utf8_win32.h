// Setup file paths are kept as UTF-8 in the program's char buffers and
// handed to the system as wide characters, so that a folder or file name
// outside the system's code page opens and saves like any other.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

// UTF-8 to wide characters; a byte that is no UTF-8 becomes U+FFFD.
std::wstring WideFromUtf8(const char* text);

// A list of NUL-ended texts, ended by a second NUL (a file dialog's
// filter), to wide characters, both NULs kept.
std::wstring WideFilterFromUtf8(const char* filter);

// Wide characters to UTF-8 into `out`; false, and `out` empty, when it
// does not fit `size`.
bool Utf8FromWide(const wchar_t* text, char* out, size_t size);

// MessageBoxW with UTF-8 texts; a null caption stays null.
int MessageBoxUtf8(HWND owner, const char* text, const char* caption, UINT type);
