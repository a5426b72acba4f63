// The query of a request for panel pixels: any bytes. Nothing may crash; a
// refusal says why; what is taken is a panel of 0 or 1 and at most the
// limit of rectangles, and cutting them from a panel either refuses or
// gives exactly their pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "remote/panel_view.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string query(reinterpret_cast<const char*>(data), size);
    int panel = -1;
    std::vector<PanelRect> rects;
    std::string error;
    if (!ParsePanelPixelsQuery(query, &panel, &rects, &error)) {
        Check(!error.empty());
        return 0;
    }
    Check(panel == 0 || panel == 1);
    Check(!rects.empty() && rects.size() <= MaxPanelRects);
    DrawnPanel drawn;
    drawn.width = 64;
    drawn.height = 48;
    drawn.pixels.assign(64 * 48, 0x123456);
    std::string out;
    if (!PanelPixels(drawn, rects, &out, &error)) {
        Check(!error.empty());
        return 0;
    }
    size_t bytes = 0;
    for (const PanelRect& r : rects) bytes += static_cast<size_t>(r.width) * static_cast<size_t>(r.height) * 4;
    Check(out.size() == bytes);
    return 0;
}
