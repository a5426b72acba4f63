// A window fitted to its zoomed panel.
#pragma once

#include <windows.h>

// Resizes the window so that its client area is width x height panel
// pixels at the window's zoom, decided anew here (a negative size keeps that
// direction), and keeps it on the work area; without `force` a window whose
// client area fits already is left alone. A menu bar that wraps onto more
// lines at the new width is allowed for: the window is fitted again.
void FitWindowToPanel(HWND window, int width, int height, bool force);
