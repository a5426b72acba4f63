// The panel windows on Windows: the panel dispatcher that every panel
// window hands its messages to (paint, redraw request, mouse), the drawing
// pass over a table, the bitmap backgrounds and the empty panel. The
// decisions (hits, drags, switches,
// dialog choice) are the portable ones of panel_input and control_drawing;
// this module turns messages into them and draws. User-interface thread
// only.
#pragma once

#include <windows.h>

#include "model/param_tables.h"
#include "panel/panel_bitmaps.h"
#include "resources/resource_ids.h"

struct PanelShell;

// The request to draw the controls marked Redraw (the first user message
// number plus 10).
inline constexpr UINT PanelRedraw = MSG_PANEL_REDRAW;

// Hands one message of a panel window to the panel, which edits the
// records of `shell`'s session. Returns 0 when the panel handled it and -1
// otherwise; -1 at once, doing nothing, for a null or minimised window. A
// paint or a redraw request runs the drawing pass: the mode refresh first,
// then every record (paint) or those marked Redraw onto the window's panel
// surface, and what changed onto the window; before the first paint nothing
// is drawn and the Redraw bits stay.
LRESULT PanelDispatch(const PanelShell& shell, HWND window, ParamDesc* table, int count, int panelType, UINT msg,
                      WPARAM wParam, LPARAM lParam);

// Paints a bitmap panel: the bitmap resource copied to the origin of the
// window's panel surface, which the drawing pass then shows whole. With
// `fit` the window is first fitted to width x height; without it the whole
// client area is invalidated first, so that the paint covers it.
void PaintBitmapPanel(HWND window, int resource, int width, int height, bool fit);

// The empty panel of the main window without a device function: 300 x 20
// pixels of flat grey.
void PaintEmptyPanel(HWND window);
