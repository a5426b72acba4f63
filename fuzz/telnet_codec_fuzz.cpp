// A serial device server's Telnet stream, any bytes in any pieces: the codec
// must never loop on its answers (a bounded number per verb), and data that
// went out through the encoder must come back unchanged whatever option
// traffic was mixed in before it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "link/telnet_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = 1 + data[0] % 32;
    ++data;
    --size;
    static TelnetState state;
    state = TelnetState{};
    std::vector<uint8_t> received, replies;
    for (size_t at = 0; at < size; at += piece)
        TelnetReceive(&state, data + at, size - at < piece ? size - at : piece, &received, &replies);
    // Each verb is answered with one three-byte verb at most, and the line
    // settings go out once.
    if (replies.size() > 3 * size + 128) std::abort();
    (void)CheckTelnetLine(state);

    // After the stream has settled back into data, encoded bytes round-trip.
    if (state.phase != TelnetState::Phase::Data) return 0;
    std::vector<uint8_t> wire;
    TelnetEncodeData(data, size, &wire);
    std::vector<uint8_t> back;
    replies.clear();
    TelnetReceive(&state, wire.data(), wire.size(), &back, &replies);
    if (back != std::vector<uint8_t>(data, data + size) || !replies.empty()) std::abort();
    return 0;
}
