// The panel dispatcher, the drawing pass, the backgrounds and the window
// fitting. One small handler per message.
#include "panel/panel_win32.h"

#include "link/unit_session.h"
#include "panel/analyser_panel_win32.h"
#include "panel/bitmap_cache_win32.h"
#include "panel/control_drawing.h"
#include "panel/panel_bitmaps.h"
#include "panel/panel_input.h"
#include "panel/panel_places.h"
#include "panel/panel_shell_win32.h"
#include "panel/panel_zoom_win32.h"
#include "panel/pixel_canvas.h"
#include "panel/value_dialogs_win32.h"
#include "panel/window_fit_win32.h"
#include "win32/win32_handles.h"

namespace {

// Mouse positions come as two unsigned 16-bit words of screen pixels; the
// panel rules count panel pixels.
int32_t MouseX(HWND window, LPARAM lParam) {
    return ScaleToPanel(static_cast<int32_t>(LOWORD(lParam)), WindowZoomHalves(window));
}
int32_t MouseY(HWND window, LPARAM lParam) {
    return ScaleToPanel(static_cast<int32_t>(HIWORD(lParam)), WindowZoomHalves(window));
}
bool ShiftHeld(WPARAM wParam) { return (wParam & MK_SHIFT) != 0; }

void PaintBackground(const PanelShell& shell, HWND window, int panelType) {
    switch (panelType) {
        case PanelDualMono:
        case PanelStereo:
        case PanelAnalyserSettings: {
            const PanelBitmapSlot& b = PanelBackgrounds[panelType];
            PaintBitmapPanel(window, b.resource, b.width, b.height, panelType != PanelAnalyserSettings);
            break;
        }
        case PanelAnalyser: PaintAnalyserPanel(shell.session->tables, *shell.analyserPlaces, window); break;
        default: {
            PaintScope paint(window);  // validates, so that the paint is not asked for again
            break;
        }
    }
}

// The drawing pass, onto the window's panel surface, and what it changed
// shown on the window; the mode refresh first. Before the first paint there
// is no surface: nothing is drawn and the Redraw bits stay.
// Where the panel shows the records of `table`, one of the shell's unit's
// tables: fixed, or for the analyser display as the shell's last layout
// placed them. Found by the table, which every caller names rightly: the
// panel type of the link's redraw requests is loose (0 for Stereo too).
const ParamPlace* PlacesOf(const PanelShell& shell, const ParamDesc* table) {
    const ParamTables& t = shell.session->tables;
    if (table == t.dualMono) return FixedPlaces(TableDualMono);
    if (table == t.stereo) return FixedPlaces(TableStereo);
    if (table == t.analyser) return FixedPlaces(TableAnalyser);
    if (table == t.display) return shell.analyserPlaces->at;
    return nullptr;
}

void DrawControls(const PanelShell& shell, HWND window, ParamDesc* table, const ParamPlace* places, int count,
                  bool all) {
    shell.refreshModeState();
    // The refresh may have closed the window (the analyser settings window
    // when the function changes).
    if (!IsWindow(window)) return;
    const WindowSurface s = PanelSurfaceOf(window, -1, -1);
    if (s.dc == nullptr) return;
    PixelCanvasTarget target{s.pixels, PanelBitmapPixels, nullptr};
    const PanelCanvas onSurface = PixelCanvas(&target);
    DrawMarkedControls(s.surface->Canvas(&onSurface), table, places, count, all);
    PresentPanel(window);
}

LRESULT OnPaint(const PanelShell& shell, HWND window, ParamDesc* table, int count, int panelType) {
    PaintBackground(shell, window, panelType);
    ReleasePanelBitmaps();
    DrawControls(shell, window, table, PlacesOf(shell, table), count, true);
    return 0;
}

LRESULT OnButtonDown(const PanelShell& shell, HWND window, ParamDesc* table, const ParamPlace* places, int count,
                     WPARAM wParam, LPARAM lParam) {
    if (PanelPress(*shell.session, table, places, count, MouseX(window, lParam), MouseY(window, lParam),
                   ShiftHeld(wParam), *shell.drag))
        DrawControls(shell, window, table, places, count, false);
    return 0;
}

LRESULT OnMouseMove(const PanelShell& shell, HWND window, ParamDesc* table, const ParamPlace* places, int count,
                    WPARAM wParam, LPARAM lParam) {
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    if ((wParam & MK_LBUTTON) == 0) {
        PanelRelease(*shell.session, table, count, *shell.drag);
        return 0;
    }
    PanelDragTo(*shell.session, table, count, MouseY(window, lParam), ShiftHeld(wParam), *shell.drag);
    DrawControls(shell, window, table, places, count, false);
    return 0;
}

LRESULT OnButtonUp(const PanelShell& shell, ParamDesc* table, int count) {
    PanelRelease(*shell.session, table, count, *shell.drag);
    return 0;
}

// Every hit record opens its dialog in turn (the tables have no
// overlapping editable controls, so that is one at most), and the marked
// controls are drawn after each.
LRESULT OnDoubleClick(const PanelShell& shell, HWND window, ParamDesc* table, const ParamPlace* places, int count,
                      LPARAM lParam) {
    ClearDragging(table, count);
    const int32_t px = MouseX(window, lParam), py = MouseY(window, lParam);
    for (int i = NextHitControl(places, count, 0, px, py); i >= 0; i = NextHitControl(places, count, i + 1, px, py)) {
        OpenValueDialog(shell, window, table[i]);
        // The window may have gone while the dialog was open (the mode
        // refresh closes the analyser settings window).
        if (!IsWindow(window)) return 0;
        DrawControls(shell, window, table, places, count, false);
    }
    return 0;
}

LRESULT OnDisplayChange(HWND window) {
    // The cached contexts belong to the old display mode.
    ReleasePanelBitmaps();
    InvalidateRect(window, nullptr, FALSE);
    return 0;
}

}  // namespace

LRESULT PanelDispatch(const PanelShell& shell, HWND window, ParamDesc* table, int count, int panelType, UINT msg,
                      WPARAM wParam, LPARAM lParam) {
    if (window == nullptr || IsIconic(window)) return -1;
    const ParamPlace* places = PlacesOf(shell, table);
    switch (msg) {
        case WM_PAINT: return OnPaint(shell, window, table, count, panelType);
        case PanelRedraw: DrawControls(shell, window, table, places, count, false); return 0;
        case WM_LBUTTONDOWN: return OnButtonDown(shell, window, table, places, count, wParam, lParam);
        case WM_MOUSEMOVE: return OnMouseMove(shell, window, table, places, count, wParam, lParam);
        case WM_LBUTTONUP: return OnButtonUp(shell, table, count);
        case WM_LBUTTONDBLCLK: return OnDoubleClick(shell, window, table, places, count, lParam);
        case WM_DISPLAYCHANGE: return OnDisplayChange(window);
        case WM_DESTROY:
            ReleasePanelBitmaps();
            ForgetWindowZoom(window);
            return 0;
        case WM_DEVMODECHANGE: ReleasePanelBitmaps(); return 0;
        default: return -1;
    }
}

void PaintBitmapPanel(HWND window, int resource, int width, int height, bool fit) {
    if (!fit) InvalidateRect(window, nullptr, FALSE);
    RefreshWindowZoom(window, width, height);
    PaintScope paint(window);
    if (fit) FitWindowToPanel(window, width, height, false);
    if (paint.Dc() == nullptr) return;
    const WindowSurface s = PanelSurfaceOf(window, width, height);
    if (s.dc == nullptr) return;
    // Loaded anew for every paint and released at its end.
    MemoryDc memory(paint.Dc());
    GdiObject<HBITMAP> bitmap(LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(resource)));
    if (memory.Get() == nullptr || bitmap.Get() == nullptr) return;
    BITMAP info = {};
    if (GetObjectA(bitmap.Get(), sizeof info, &info) != sizeof info) return;
    // Never more than the bitmap holds.
    if (width > info.bmWidth) width = info.bmWidth;
    if (height > info.bmHeight) height = info.bmHeight;
    SelectScope selected(memory.Get(), bitmap.Get());
    BitBlt(s.dc, 0, 0, width, height, memory.Get(), 0, 0, SRCCOPY);
    // The controls are drawn over it next, on its pixels, and the window
    // gets the whole.
    GdiFlush();
    s.surface->WholePanelDrawn();
}

void PaintEmptyPanel(HWND window) {
    FitWindowToPanel(window, EmptyPanelWidth, EmptyPanelHeight, true);
    InvalidateRect(window, nullptr, TRUE);
    PaintScope paint(window);
    if (paint.Dc() == nullptr) return;
    RECT client;
    GetClientRect(window, &client);
    GdiCanvasTarget target{paint.Dc()};
    const PanelCanvas canvas = GdiCanvas(&target);
    canvas.fill(canvas.context, 0, 0, client.right - client.left, client.bottom - client.top, PanelGrey);
}
