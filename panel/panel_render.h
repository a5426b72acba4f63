// A whole panel drawn into pixels of its own from a unit's tables, the way
// the program's panel windows draw it (background, then every control
// through the control drawing onto the pixel canvas), for a remote view
// that shows the panel without a window. The tables are left as they are:
// the drawing and the analyser layout work on a copy.
#pragma once

#include <cstdint>
#include <vector>

#include "model/param_tables.h"
#include "panel/panel_bitmaps.h"
#include "panel/panel_places.h"
#include "panel/pixel_canvas.h"

// The panel bitmaps as pixels: one per slot (no pixels for the two empty
// slots) and the backgrounds of the bitmap panels.
struct PanelArt {
    PixelImage slots[PanelBitmapSlotCount];
    PixelImage backgrounds[BitmapPanelCount];
};

// The panel types a device function shows, the main panel first: Dual Mono
// and Stereo their panel, the Analyser its display and its settings. Returns
// the count (0 for no function).
int PanelTypesOf(int function, int types[2]);

// A panel as drawn: its table after layout (the analyser display laid out
// for the current analyser settings) and its pixels (0x00RRGGBB, rows top
// down).
struct DrawnPanel {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    std::vector<ParamDesc> records;  // in table order
    std::vector<ParamPlace> places;  // beside them, as drawn
};

// Draws panel type 0 to 3 from `tables`; false for any other type or a
// bitmap panel whose background `art` lacks.
bool DrawPanel(const ParamTables& tables, const PanelArt& art, int panelType, DrawnPanel* out);
