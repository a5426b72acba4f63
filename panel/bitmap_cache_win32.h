// The panel bitmap cache and the canvas of the parts of a window beyond its
// panel. The cache holds one entry per slot of the panel bitmap table: the
// bitmap resource as 32-bit pixels (as BitBlt would put it on a 32-bit
// surface), loaded the first time a control needs it, for the pixel canvas
// (panel/pixel_canvas.h) that draws on the panel surfaces. It is emptied
// before every full paint, when a panel window is destroyed and when the
// display changes, so that it always holds what the display makes of the
// bitmaps. The window canvas fills with a solid brush and draws one-pixel
// lines with a solid pen on a device context; it copies nothing.
// User-interface thread only.
#pragma once

#include <windows.h>

#include "panel/panel_canvas.h"
#include "panel/pixel_canvas.h"

// The bitmap of a slot as pixels, for PixelCanvasTarget::bitmap (the
// context is not used); null for a slot without a bitmap. A resource that
// fails to load gives an image without pixels, and is not tried again
// before the next release.
const PixelImage* PanelBitmapPixels(void* context, int slot);

// Empties the cache.
void ReleasePanelBitmaps();

// What a window canvas draws on.
struct GdiCanvasTarget {
    HDC dc;
};

// A window canvas over `target`, which must outlive it.
PanelCanvas GdiCanvas(GdiCanvasTarget* target);
