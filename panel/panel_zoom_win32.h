// The panel zoom on Windows: each panel window's zoom (from its monitor's
// DPI and the Panel Size choice, stepped down to fit the work area) and its
// panel surface, which every drawing lands on first.
//
// At every zoom the panel is drawn onto a panel-sized surface (a 32-bit DIB
// section, drawn on by the pixel canvas); at the end of a drawing pass the
// window gets what changed (PanelSurface), at 100 % copied as it is, above
// enlarged by the portable ZoomPixels (nearest neighbour). User-interface
// thread only.
#pragma once

#include <windows.h>

#include "panel/panel_surface.h"
#include "panel/panel_zoom.h"
#include "panel/pixel_canvas.h"

// The Panel Size choice for every panel window (Auto at start).
void SetPanelSizeChoice(PanelSize size);
PanelSize PanelSizeChoice();

// The window's DPI: GetDpiForWindow where Windows has it (looked up at run
// time), else the screen's.
int WindowDpi(HWND window);

// Decides the window's zoom for a panel of width x height panel pixels
// (negative: the last known size) and returns it in halves.
int RefreshWindowZoom(HWND window, int width, int height);

// The zoom the window's panel is drawn at now (100 % for a window not seen).
int WindowZoomHalves(HWND window);

// Forgets the window's zoom and frees its surfaces (WM_DESTROY).
void ForgetWindowZoom(HWND window);

// The window's panel surface for a panel of width x height panel pixels,
// made or remade for that size (negative: the surface as it is): its device
// context, its pixels and what the window shows of it. A null dc when there
// is none (never painted, or the surface could not be made).
struct WindowSurface {
    HDC dc;
    PixelImage pixels;
    PanelSurface* surface;
};
WindowSurface PanelSurfaceOf(HWND window, int width, int height);

// Shows on the window what was drawn on its surface since it last did: the
// rectangles that changed, each copied once (enlarged above 100 %), or the
// whole panel after a paint. Nothing when nothing changed.
void PresentPanel(HWND window);

// AdjustWindowRectExForDpi where Windows has it, else AdjustWindowRectEx.
void AdjustWindowRectForDpi(RECT* rect, DWORD style, bool menu, DWORD exStyle, int dpi);
