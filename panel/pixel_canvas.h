// A panel canvas over 32-bit pixels (0x00RRGGBB, rows top down): how the
// program draws onto its panel surfaces, with the panel bitmaps held as
// pixels too. Copies, OR-copies, fills and lines land exactly as BitBlt
// (SRCCOPY, SRCPAINT), FillRect and LineTo would put them on a 32-bit
// surface, but without a call into the system per piece: a frame's drawing
// is the program's own memory work, and the same code runs in the tests.
#pragma once

#include <cstdint>

#include "panel/panel_canvas.h"

// A view of pixels owned elsewhere; `width` pixels per row. No pixels: an
// image that is drawn from as nothing and onto as nothing.
struct PixelImage {
    uint32_t* pixels = nullptr;
    int32_t width = 0, height = 0;
};

struct PixelCanvasTarget {
    PixelImage surface;
    // The bitmap in a slot of the panel bitmap table, as pixels; null when
    // there is none. The canvas cuts every piece to the bitmap's real size.
    const PixelImage* (*bitmap)(void* context, int slot);
    void* bitmapContext;
};

// A canvas over `target`, which must outlive it. Lines are drawn as LineTo
// draws the straight ones the panels use (the end point left out).
PanelCanvas PixelCanvas(PixelCanvasTarget* target);
