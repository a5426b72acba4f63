/*
 * Converts between a unit's byte stream and capture text. FormatCaptureChunk turns one timed read
 * into a line of decimal microseconds, a blank and lower-case hex. ParseCapture reads a whole file
 * back into chunks and requires the header as the first line. It skips blank and '#' lines, checks
 * each remaining line for form, limits and a time that does not decrease, and stops at the first
 * bad line with its number in `error`.
 */
#include "ctl/capture_file.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

// Takes either letter case; -1 for any other character, which the parser takes as a refusal.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Fail(std::string* error, size_t line, const char* why) {
    *error = "line " + std::to_string(line) + ": " + why;
    return false;
}

}  // namespace

std::string FormatCaptureChunk(int64_t micros, const uint8_t* bytes, size_t count) {
    // Example: micros 1500 and the bytes 0x3C, 0x0A give "1500 3c0a\n".
    static const char digits[] = "0123456789abcdef";
    std::string line = std::to_string(micros);
    line += ' ';
    for (size_t i = 0; i < count; ++i) {
        line += digits[bytes[i] >> 4];
        line += digits[bytes[i] & 0xF];
    }
    line += '\n';
    return line;
}

bool ParseCapture(const char* text, size_t size, std::vector<CaptureChunk>* chunks, std::string* error) {
    chunks->clear();
    if (size > CaptureMaxFileBytes) return Fail(error, 0, "too large for a capture");
    size_t pos = 0, lineNumber = 0;
    int64_t last = 0;
    while (pos < size) {
        const char* start = text + pos;
        const void* feed = std::memchr(start, '\n', size - pos);
        // The length leaves out the line feed; a last line without one runs to the end of the
        // text.
        size_t length = feed != nullptr ? static_cast<size_t>(static_cast<const char*>(feed) - start) : size - pos;
        pos += length + (feed != nullptr ? 1 : 0);
        ++lineNumber;
        // A carriage return before the feed is dropped, so CRLF files read like LF files.
        if (length > 0 && start[length - 1] == '\r') --length;
        if (lineNumber == 1) {
            if (length != std::strlen(CaptureHeader) || std::memcmp(start, CaptureHeader, length) != 0)
                return Fail(error, lineNumber, "not a QIV-72 capture (first line)");
            continue;
        }
        // Blank and comment lines count only after the header has been checked.
        if (length == 0 || start[0] == '#') continue;
        size_t i = 0;
        int64_t micros = 0;
        while (i < length && start[i] >= '0' && start[i] <= '9') {
            micros = micros * 10 + (start[i] - '0');
            // Checked after every digit, so the value never grows past the limit and the next
            // multiply by ten cannot overflow.
            if (micros > CaptureMaxMicros) return Fail(error, lineNumber, "time out of range");
            ++i;
        }
        // At least one digit and then a blank: "12" and "-5 00" are refused.
        if (i == 0 || i >= length || start[i] != ' ') return Fail(error, lineNumber, "expected a time and a blank");
        // Equal times pass; only a decrease is refused.
        if (micros < last) return Fail(error, lineNumber, "time goes backwards");
        last = micros;
        ++i;
        const size_t hex = length - i;
        // "100 abc" has three digits and is refused, so the pair loop below never reads past the
        // line.
        if (hex == 0 || hex % 2 != 0) return Fail(error, lineNumber, "expected an even number of hex digits");
        if (hex / 2 > CaptureMaxChunkBytes) return Fail(error, lineNumber, "too many bytes on one line");
        CaptureChunk chunk{micros, {}};
        chunk.bytes.reserve(hex / 2);
        for (; i < length; i += 2) {
            const int hi = HexDigit(start[i]), lo = HexDigit(start[i + 1]);
            if (hi < 0 || lo < 0) return Fail(error, lineNumber, "not a hex digit");
            chunk.bytes.push_back(static_cast<uint8_t>(hi << 4 | lo));
        }
        chunks->push_back(std::move(chunk));
    }
    // No line at all happens only for empty text.
    if (lineNumber == 0) return Fail(error, 1, "empty file");
    return true;
}
