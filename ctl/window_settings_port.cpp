/*
 * Reads a port name from settings text: every line that starts with "COMPort=" is checked, and the
 * first word after the key is taken from each, so the last usable line wins.
 */
#include "ctl/window_settings_port.h"

#include <cstring>

#include "setup/program_settings.h"

namespace {

constexpr char PortKey[] = "COMPort=";

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

std::string PortFromSettingsText(const std::string& text) {
    std::string port;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        // The key must open the line, with the same case; "COMPort= COM3 x\r" yields "COM3".
        if (line.compare(0, std::strlen(PortKey), PortKey) != 0) continue;
        size_t b = std::strlen(PortKey);
        while (b < line.size() && Blank(line[b])) ++b;
        size_t e = b;
        while (e < line.size() && !Blank(line[e])) ++e;
        // The window program keeps the name it had for a word too long.
        if (e > b && e - b < PortNameSize) port = line.substr(b, e - b);
    }
    return port;
}
