/*
 * Builds a unit's DNS-SD service name within the 63-byte limit and tells whether a listening
 * address is anything but loopback.
 */
#include "ctl/serve_dnssd.h"

namespace {

constexpr char NamePrefix[] = "QIV-72 ";
constexpr size_t MaxServiceName = 63;

}  // namespace

std::string DnsSdServiceName(const std::string& unitName) {
    std::string name = NamePrefix + unitName;
    if (name.size() <= MaxServiceName) return name;
    // The cut steps back over UTF-8 continuation bytes (10xxxxxx), so a character is never split:
    // with a two-byte character in bytes 62 and 63, name[63] is a continuation byte, the cut
    // becomes 62, and that character is dropped whole.
    size_t cut = MaxServiceName;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

bool ListensBeyondLoopback(const std::string& address) {
    return address.rfind("127.", 0) != 0 && address != "::1" && address != "localhost";
}
