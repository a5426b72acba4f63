// The panel bitmap cache and the canvas over a device context.
#include "panel/bitmap_cache_win32.h"

#include <vector>

#include "panel/panel_bitmaps.h"
#include "win32/win32_handles.h"

namespace {

// One slot of the cache.
struct CachedSlot {
    bool loaded = false;
    std::vector<uint32_t> pixels;
    PixelImage image;  // over `pixels`; none when the resource did not load
};

// The cache (user-interface thread only).
CachedSlot Cache[PanelBitmapSlotCount];

// The bitmap as the display takes it (LoadBitmap), read back as top-down
// 32-bit pixels; the byte above the colour is cleared, as a surface holds it.
void Load(CachedSlot& c, int resource) {
    GdiObject<HBITMAP> bitmap(LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resource)));
    BITMAP info = {};
    if (bitmap.Get() == nullptr || GetObjectA(bitmap.Get(), sizeof info, &info) != sizeof info) return;
    if (info.bmWidth <= 0 || info.bmHeight <= 0) return;
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = info.bmWidth;
    format.bmiHeader.biHeight = -info.bmHeight;  // top-down rows
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    c.pixels.assign(static_cast<size_t>(info.bmWidth) * static_cast<size_t>(info.bmHeight), 0);
    const HDC screen = GetDC(nullptr);
    const int rows = screen != nullptr ? GetDIBits(screen, bitmap.Get(), 0, static_cast<UINT>(info.bmHeight),
                                                   c.pixels.data(), &format, DIB_RGB_COLORS)
                                       : 0;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    if (rows != info.bmHeight) {
        c.pixels.clear();
        return;
    }
    for (uint32_t& p : c.pixels) p &= 0x00FFFFFFu;
    c.image = {c.pixels.data(), info.bmWidth, info.bmHeight};
}

COLORREF ColourOf(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

void Fill(void* context, int x, int y, int width, int height, uint32_t rgb) {
    const HDC dc = static_cast<GdiCanvasTarget*>(context)->dc;
    GdiObject<HBRUSH> brush(CreateSolidBrush(ColourOf(rgb)));
    const RECT r = {x, y, x + width, y + height};
    if (brush.Get() == nullptr) return;
    FillRect(dc, &r, brush.Get());
}

void Line(void* context, int x0, int y0, int x1, int y1, uint32_t rgb) {
    const HDC dc = static_cast<GdiCanvasTarget*>(context)->dc;
    GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, ColourOf(rgb)));
    if (pen.Get() == nullptr) return;
    SelectScope selected(dc, pen.Get());
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

}  // namespace

const PixelImage* PanelBitmapPixels(void*, int slot) {
    const PanelBitmapSlot* entry = BitmapSlot(slot);
    if (entry == nullptr) return nullptr;
    CachedSlot& c = Cache[slot];
    if (!c.loaded) {
        c.loaded = true;
        Load(c, entry->resource);
    }
    return &c.image;
}

void ReleasePanelBitmaps() {
    for (CachedSlot& c : Cache) c = CachedSlot{};
}

PanelCanvas GdiCanvas(GdiCanvasTarget* target) {
    PanelCanvas canvas{};
    canvas.context = target;
    canvas.fill = Fill;
    canvas.line = Line;
    return canvas;
}
