/*
 * Checks that a port name is COM followed by a number from 1 to 256, and builds its
 * device-namespace path only for such names.
 */
#include "link/port_name.h"

#include <cstring>

namespace {

constexpr char ComPrefix[] = "COM";
constexpr size_t ComPrefixLength = sizeof ComPrefix - 1;
constexpr size_t MaxComDigits = 3;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

int ComPortNumberOf(const char* name) {
    if (name == nullptr) return -1;
    for (size_t i = 0; i < ComPrefixLength; ++i)
        if (Upper(name[i]) != ComPrefix[i]) return -1;
    const char* digits = name + ComPrefixLength;
    const size_t count = std::strlen(digits);
    // Rejects an empty number, more than three digits or a leading zero, so COM0 and COM01 fail;
    // COM999 passes here and fails the 256 limit.
    if (count == 0 || count > MaxComDigits || digits[0] == '0') return -1;
    int n = 0;
    for (size_t i = 0; i < count; ++i) {
        if (digits[i] < '0' || digits[i] > '9') return -1;
        n = n * 10 + (digits[i] - '0');
    }
    return n <= MaxComPortNumber ? n : -1;
}

bool FormatComDevicePath(const char* name, wchar_t* path, size_t capacity) {
    static const wchar_t prefix[] = L"\\\\.\\";
    if (capacity == 0) return false;
    // The path is left empty on every failure after this point.
    path[0] = L'\0';
    if (ComPortNumberOf(name) < 0) return false;
    const size_t prefixLength = sizeof prefix / sizeof prefix[0] - 1;
    const size_t nameLength = std::strlen(name);
    // Example: COM12 needs 4 + 5 + 1 = 10 characters.
    if (prefixLength + nameLength + 1 > capacity) return false;
    size_t n = 0;
    for (size_t i = 0; i < prefixLength; ++i) path[n++] = prefix[i];
    for (size_t i = 0; i < nameLength; ++i) path[n++] = static_cast<wchar_t>(name[i]);
    path[n] = L'\0';
    return true;
}
