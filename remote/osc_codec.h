// Open Sound Control packets, as control surfaces, tablet layouts and DAWs
// send them over UDP: messages (an address, type tags and arguments) and
// bundles of them. Everything is big-endian and padded to four bytes.
// Arguments are the common core: int32 'i', float32 'f', string 's', blob
// 'b', and the argumentless true 'T', false 'F' and nil 'N'; a packet with
// any other type is refused whole, as its size cannot be known.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct OscArg {
    char type = 'N';
    int32_t i = 0;
    float f = 0.0f;
    std::string s;  // the string's or the blob's bytes

    static OscArg Int(int32_t v);
    static OscArg Float(float v);
    static OscArg String(std::string v);
    static OscArg Blob(std::string bytes);
    static OscArg Bool(bool v);

    bool IsNumber() const { return type == 'i' || type == 'f'; }
    // 'i' and 'f' as a number, 'T' 1 and 'F' 0.
    double Number() const;
};

struct OscMessage {
    std::string address;
    std::vector<OscArg> args;
};

// Bundles nest no deeper than this; a deeper one is refused.
inline constexpr int OscMaxBundleDepth = 8;
// The largest UDP payload.
inline constexpr size_t OscMaxPacketBytes = 65507;

// The messages of a packet, a bundle's in their order (time tags are not
// kept: everything acts at once). False, with `out` empty, for anything
// malformed: a size that is no multiple of four, a string without its end,
// an address that does not start with '/', an unknown type tag, arguments
// beyond the packet, a bundle element that does not fill its size.
bool DecodeOscPacket(const uint8_t* data, size_t size, std::vector<OscMessage>* out);

// The packet bytes of one message.
std::string EncodeOscMessage(const OscMessage& message);
// A bundle "immediately" (time tag 1) of the messages.
std::string EncodeOscBundle(const std::vector<OscMessage>& messages);
