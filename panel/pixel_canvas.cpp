// The canvas over 32-bit pixels.
#include "panel/pixel_canvas.h"

#include <algorithm>
#include <cstring>

namespace {

const PixelCanvasTarget& Target(void* context) { return *static_cast<const PixelCanvasTarget*>(context); }

// A piece of a bitmap cut to that bitmap (as the program's bitmap cache
// always did) and then to the surface, as BitBlt clips.
void Copy(void* context, int slot, int srcX, int srcY, int width, int height, int dstX, int dstY, BlitMode mode) {
    const PixelCanvasTarget& t = Target(context);
    const PixelImage* b = t.bitmap != nullptr ? t.bitmap(t.bitmapContext, slot) : nullptr;
    const PixelImage& s = t.surface;
    // A missing bitmap or surface draws nothing, and so does a negative source origin: the whole
    // piece is refused rather than cut.
    if (b == nullptr || b->pixels == nullptr || s.pixels == nullptr || srcX < 0 || srcY < 0) return;
    // The piece is cut to the bitmap first, then to the surface. For a left edge off the surface,
    // e.g. dstX = -3, srcX = 10, width = 20, the copy starts at srcX 13, width 17, dstX 0.
    width = std::min(width, b->width - srcX);
    height = std::min(height, b->height - srcY);
    if (dstX < 0) srcX -= dstX, width += dstX, dstX = 0;
    if (dstY < 0) srcY -= dstY, height += dstY, dstY = 0;
    width = std::min(width, s.width - dstX);
    height = std::min(height, s.height - dstY);
    if (width <= 0 || height <= 0) return;
    for (int row = 0; row < height; ++row) {
        // Offsets are computed in 64 bits so that row times width cannot overflow int on large
        // images.
        const uint32_t* from = b->pixels + static_cast<int64_t>(srcY + row) * b->width + srcX;
        uint32_t* to = s.pixels + static_cast<int64_t>(dstY + row) * s.width + dstX;
        // Or mode merges each bitmap pixel into the surface pixel bit by bit, as SRCPAINT does;
        // the other mode overwrites the row.
        if (mode == BlitMode::Or) {
            for (int i = 0; i < width; ++i) to[i] |= from[i];
        } else {
            std::memcpy(to, from, static_cast<size_t>(width) * sizeof *to);
        }
    }
}

void Fill(void* context, int x, int y, int width, int height, uint32_t rgb) {
    const PixelImage& s = Target(context).surface;
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + width, s.width), bottom = std::min(y + height, s.height);
    if (s.pixels == nullptr || left >= right || top >= bottom) return;
    for (int row = top; row < bottom; ++row)
        std::fill(s.pixels + static_cast<int64_t>(row) * s.width + left,
                  s.pixels + static_cast<int64_t>(row) * s.width + right, rgb);
}

// Bresenham from the start towards the end, which is left out.
void Line(void* context, int x0, int y0, int x1, int y1, uint32_t rgb) {
    const PixelImage& s = Target(context).surface;
    if (s.pixels == nullptr) return;
    // dx is the distance and dy its negative (-|y1 - y0|), so that err = dx + dy drives both steps
    // in integer arithmetic.
    const int dx = x1 > x0 ? x1 - x0 : x0 - x1, sx = x0 < x1 ? 1 : -1;
    const int dy = y1 > y0 ? y0 - y1 : y1 - y0, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    // The loop stops on reaching the end point before drawing it, so a line from a point to itself
    // draws nothing. Points off the surface are stepped over but not written.
    while (!(x0 == x1 && y0 == y1)) {
        if (x0 >= 0 && y0 >= 0 && x0 < s.width && y0 < s.height) s.pixels[static_cast<int64_t>(y0) * s.width + x0] = rgb;
        const int e2 = 2 * err;
        // Both tests can pass in one step, which moves diagonally.
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

}  // namespace

// The canvas keeps only the target's address, so later changes to the target's surface or bitmap
// lookup take effect on every draw.
PanelCanvas PixelCanvas(PixelCanvasTarget* target) {
    PanelCanvas canvas{};
    canvas.context = target;
    canvas.copy = Copy;
    canvas.fill = Fill;
    canvas.line = Line;
    return canvas;
}
