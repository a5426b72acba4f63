/*
 * Recognises a setup file by its first line alone, comparing that line with the type names of
 * functions 1 to 3, and builds the message shown when a file fails the test.
 * StartsWithSetupTypeLine is only the yes-or-no form of SetupFunctionOfTypeLine. The bytes need no
 * terminator; `length` bounds every read.
 */
#include "setup/setup_type_line.h"

#include <cstdio>
#include <cstring>

#include "link/link_state.h"
#include "setup/setup_file.h"

bool StartsWithSetupTypeLine(const char* start, size_t length) {
    return SetupFunctionOfTypeLine(start, length) != FunctionNone;
}

int SetupFunctionOfTypeLine(const char* start, size_t length) {
    if (start == nullptr) return FunctionNone;
    const void* feed = std::memchr(start, '\n', length);
    // The line ends at the first LF within `length`, or at `length`; one CR before it is dropped.
    size_t line = feed != nullptr ? static_cast<size_t>(static_cast<const char*>(feed) - start) : length;
    if (line > 0 && start[line - 1] == '\r') --line;
    for (int function = FunctionDualMono; function <= FunctionAnalyser; ++function) {
        const char* type = SetupTypeName(function);
        // Comparing the length first means a line that only begins with a type name does not
        // match.
        if (std::strlen(type) == line && std::memcmp(type, start, line) == 0) return function;
    }
    return FunctionNone;
}

int FormatNotASetupFile(const char* path, char* out, size_t size) {
    // With `size` 0 nothing is written and 0 returned; otherwise the result is cut to size - 1 as
    // in the other messages.
    if (size == 0) return 0;
    const int n = std::snprintf(out, size, "File %s is no QIV-72 setup file.\nNothing was loaded.", path);
    if (n < 0) return 0;
    return static_cast<size_t>(n) < size ? n : static_cast<int>(size) - 1;
}
