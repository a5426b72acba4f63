// The analyser panel's paint on Windows: the portable layout of the nine
// analyser settings, the window fitted to it, and its background painted on
// the window's panel surface. The dispatcher then draws the records and
// shows the whole.
#include "panel/analyser_panel_win32.h"

#include <algorithm>

#include "panel/analyser_layout.h"
#include "panel/bitmap_cache_win32.h"
#include "panel/panel_bitmaps.h"
#include "panel/panel_win32.h"
#include "panel/panel_zoom_win32.h"
#include "panel/pixel_canvas.h"
#include "panel/window_fit_win32.h"
#include "win32/win32_handles.h"

void PaintAnalyserPanel(const ParamTables& tables, AnalyserPlaces& places, HWND window) {
    // Laid out on every paint, also when there is nothing to paint on.
    const AnalyserLayout layout = LayOutAnalyserPanel(tables, places);
    // Resizes only when the client area differs; a resize invalidates the
    // whole window, which this paint then covers.
    FitWindowToPanel(window, layout.clientWidth, layout.clientHeight, false);
    PaintScope paint(window);
    if (paint.Dc() == nullptr) return;
    RECT client = {};
    GetClientRect(window, &client);
    const WindowSurface s = PanelSurfaceOf(window, layout.clientWidth, layout.clientHeight);
    if (s.dc == nullptr) return;
    // The client area beyond the panel (a window kept larger than it) is
    // grey like the panel; the panel itself goes onto the surface, which the
    // drawing pass then shows whole.
    const int halves = WindowZoomHalves(window);
    const int right = ScaleToScreen(layout.clientWidth, halves), bottom = ScaleToScreen(layout.clientHeight, halves);
    GdiCanvasTarget onWindow{paint.Dc()};
    const PanelCanvas beyond = GdiCanvas(&onWindow);
    if (client.right > right) beyond.fill(beyond.context, right, 0, client.right - right, client.bottom, PanelGrey);
    if (client.bottom > bottom)
        beyond.fill(beyond.context, 0, bottom, std::min<int>(right, client.right), client.bottom - bottom, PanelGrey);
    PixelCanvasTarget onSurface{s.pixels, PanelBitmapPixels, nullptr};
    PaintAnalyserBackground(PixelCanvas(&onSurface), layout, layout.clientWidth, layout.clientHeight);
    s.surface->WholePanelDrawn();
}
