// A panel drawn whole from a copy of the tables.
#include "panel/panel_render.h"

#include <algorithm>
#include <memory>

#include "link/link_state.h"
#include "panel/analyser_layout.h"
#include "panel/control_drawing.h"

namespace {

// The pixel canvas's bitmap lookup, with the PanelArt as context: null for a slot outside 0 to
// PanelBitmapSlotCount - 1 or one without pixels.
const PixelImage* SlotPixels(void* context, int slot) {
    const PanelArt& art = *static_cast<const PanelArt*>(context);
    if (slot < 0 || slot >= PanelBitmapSlotCount || art.slots[slot].pixels == nullptr) return nullptr;
    return &art.slots[slot];
}

}  // namespace

// For a one-panel function, types[1] is left untouched.
int PanelTypesOf(int function, int types[2]) {
    switch (function) {
        case FunctionDualMono: types[0] = PanelDualMono; return 1;
        case FunctionStereo: types[0] = PanelStereo; return 1;
        case FunctionAnalyser:
            types[0] = PanelAnalyser;
            types[1] = PanelAnalyserSettings;
            return 2;
        default: return 0;
    }
}

bool DrawPanel(const ParamTables& tables, const PanelArt& art, int panelType, DrawnPanel* out) {
    // A unit's tables are about 40 KB: a copy on the heap, drawn and laid
    // out without touching the flags the link keeps.
    auto copy = std::make_unique<ParamTables>(tables);
    ParamDesc* table = nullptr;
    const ParamPlace* places = nullptr;
    int count = 0;
    AnalyserLayout layout{};
    // Used only by the analyser panel, whose layout overwrites it; the other panels take their
    // fixed placement.
    AnalyserPlaces analyserPlaces = StartAnalyserPlaces();
    switch (panelType) {
        case PanelDualMono: table = copy->dualMono, places = FixedPlaces(TableDualMono), count = DualMonoCount; break;
        case PanelStereo: table = copy->stereo, places = FixedPlaces(TableStereo), count = StereoCount; break;
        case PanelAnalyserSettings:
            table = copy->analyser, places = FixedPlaces(TableAnalyser), count = AnalyserCount;
            break;
        case PanelAnalyser:
            // The layout works on the copy and a local placement, so neither the caller's tables
            // nor any window's placement changes.
            layout = LayOutAnalyserPanel(*copy, analyserPlaces);
            table = copy->display, places = analyserPlaces.at, count = AnalyserDisplayCount;
            break;
        default: return false;
    }
    if (panelType == PanelAnalyser) {
        out->width = layout.clientWidth;
        out->height = layout.clientHeight;
    } else {
        // Bitmap panels take their size from their background; the analyser panel takes it from
        // the layout.
        const PixelImage& b = art.backgrounds[panelType];
        if (b.pixels == nullptr) return false;
        out->width = b.width;
        out->height = b.height;
    }
    // Multiplied in size_t so a large width times height cannot overflow int.
    out->pixels.assign(static_cast<size_t>(out->width) * static_cast<size_t>(out->height), 0);
    PixelCanvasTarget target{{out->pixels.data(), out->width, out->height}, SlotPixels,
                             const_cast<PanelArt*>(&art)};
    const PanelCanvas canvas = PixelCanvas(&target);
    if (panelType == PanelAnalyser) {
        PaintAnalyserBackground(canvas, layout, out->width, out->height);
    } else {
        const PixelImage& b = art.backgrounds[panelType];
        std::copy(b.pixels, b.pixels + out->pixels.size(), out->pixels.begin());
    }
    // True draws every record, as a paint does, not only those marked Redraw.
    DrawMarkedControls(canvas, table, places, count, true);
    // Taken from the copy, so the records and places are those the drawing used after layout.
    out->records.assign(table, table + count);
    out->places.assign(places, places + count);
    return true;
}
