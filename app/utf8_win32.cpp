/*
 * Converts between the UTF-8 char text the program keeps and the wide text the system's W
 * functions take, for paths, dialog filters and message boxes.
 */
#include "app/utf8_win32.h"

#include <cstring>

std::wstring WideFromUtf8(const char* text) {
    const int bytes = static_cast<int>(std::strlen(text));
    if (bytes == 0) return std::wstring();
    // The first call only measures; the length given excludes the NUL, so none is counted or
    // copied.
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, bytes, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text, bytes, &wide[0], n);
    return wide;
}

std::wstring WideFilterFromUtf8(const char* filter) {
    std::wstring wide;
    // Each entry steps past its own NUL; the loop stops at the empty entry, so that closing NUL is
    // added after it.
    for (const char* p = filter; *p != '\0'; p += std::strlen(p) + 1) {
        wide += WideFromUtf8(p);
        wide += L'\0';
    }
    wide += L'\0';
    return wide;
}

bool Utf8FromWide(const wchar_t* text, char* out, size_t size) {
    if (size == 0) return false;
    out[0] = '\0';
    // With length -1 the NUL is converted too; output that does not fit returns 0, and `out` is
    // emptied since it may hold part of the text.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, out, static_cast<int>(size), nullptr, nullptr);
    if (n > 0) return true;
    out[0] = '\0';
    return false;
}

int MessageBoxUtf8(HWND owner, const char* text, const char* caption, UINT type) {
    const std::wstring wideText = WideFromUtf8(text);
    const std::wstring wideCaption = caption != nullptr ? WideFromUtf8(caption) : std::wstring();
    return MessageBoxW(owner, wideText.c_str(), caption != nullptr ? wideCaption.c_str() : nullptr, type);
}
