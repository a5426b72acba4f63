// The RGB-buffer canvas and the panel renderer.
#include "tools/render/soft_canvas.h"

#include <cmath>

#include "panel/analyser_layout.h"
#include "panel/control_drawing.h"
#include "tools/artgen/art_set.h"

namespace {

// Counts every call in `copies`. A slot outside the table counts as an outside read and copies
// nothing. A source rectangle that leaves its bitmap is also counted, but is still copied pixel by
// pixel, so the part inside both bitmaps lands.
void SoftCopy(void* context, int slot, int srcX, int srcY, int width, int height, int dstX, int dstY,
              BlitMode mode) {
    SoftCanvas& c = *static_cast<SoftCanvas*>(context);
    ++c.copies;
    if (slot < 0 || slot >= PanelBitmapSlotCount) {
        ++c.outsideReads;
        return;
    }
    const RgbImage& source = c.slots[slot];
    // No return here, unlike the slot check above: an oversized or negative rectangle is only
    // recorded, and the loop below clips it.
    if (srcX < 0 || srcY < 0 || width <= 0 || height <= 0 || srcX + width > source.width ||
        srcY + height > source.height) {
        ++c.outsideReads;
    }
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            // Each pixel is clipped against both the source and the target. A copy hanging off
            // either edge therefore draws only its overlap, and zero or negative sizes draw
            // nothing.
            if (!source.Inside(srcX + i, srcY + j) || !c.target.Inside(dstX + i, dstY + j)) continue;
            const uint32_t pixel = source.At(srcX + i, srcY + j);
            uint32_t& out = c.target.At(dstX + i, dstY + j);
            // Or mode keeps the target's bits and adds the source's. Every other mode replaces the
            // target pixel.
            out = mode == BlitMode::Or ? (out | pixel) : pixel;
        }
    }
}

// Fills the rectangle pixel by pixel, dropping pixels outside the target. A width or height of
// zero or less leaves the target untouched.
void SoftFill(void* context, int x, int y, int width, int height, uint32_t rgb) {
    SoftCanvas& c = *static_cast<SoftCanvas*>(context);
    for (int j = y; j < y + height; ++j)
        for (int i = x; i < x + width; ++i)
            if (c.target.Inside(i, j)) c.target.At(i, j) = rgb;
}

// Bresenham, end point excluded.
void SoftLine(void* context, int x0, int y0, int x1, int y1, uint32_t rgb) {
    SoftCanvas& c = *static_cast<SoftCanvas*>(context);
    const int dx = x1 > x0 ? x1 - x0 : x0 - x1, sx = x0 < x1 ? 1 : -1;
    // dy holds minus the vertical distance, so err starts as dx minus that distance.
    const int dy = y1 > y0 ? y0 - y1 : y1 - y0, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    // The end point stops the loop before it is drawn, so a line from a point to itself draws
    // nothing. For (0,0) to (3,0): dx is 3, dy is 0 and err is 3. Each pass has e2 at 6, which
    // steps x only, so pixels 0, 1 and 2 are set.
    while (!(x0 == x1 && y0 == y1)) {
        if (c.target.Inside(x0, y0)) c.target.At(x0, y0) = rgb;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

}  // namespace

// Stops at the first failure, leaving the slots read so far loaded. Slots with no table entry are
// skipped and keep whatever image they held.
bool LoadSlotBitmaps(SoftCanvas* canvas, const std::string& artFolder, std::string* error) {
    for (int slot = 0; slot < PanelBitmapSlotCount; ++slot) {
        const PanelBitmapSlot* entry = BitmapSlot(slot);
        if (entry == nullptr) continue;
        const char* name = ArtFileName(entry->resource);
        if (name == nullptr) {
            *error = "no file for bitmap resource " + std::to_string(entry->resource);
            return false;
        }
        RgbImage& image = canvas->slots[slot];
        // ReadBmpFile fills `error` itself, so its reason is passed up unchanged.
        if (!ReadBmpFile(artFolder + "/" + name, &image, error)) return false;
        if (image.width != entry->width || image.height != entry->height) {
            *error = std::string(name) + " is not " + std::to_string(entry->width) + " x " +
                     std::to_string(entry->height);
            return false;
        }
    }
    return true;
}

// Binds the three drawing functions above with `canvas` as their context pointer.
PanelCanvas CanvasOf(SoftCanvas* canvas) { return {canvas, SoftCopy, SoftFill, SoftLine}; }

bool LoadPanelBackground(ParamTables& tables, SoftCanvas* canvas, const std::string& artFolder, int panelType,
                         std::string* error) {
    if (panelType == PanelEmpty) {
        canvas->target = RgbImage(EmptyPanelWidth, EmptyPanelHeight, PanelGrey);
        return true;
    }
    if (panelType == PanelAnalyser) {
        // The layout also fills canvas->analyserPlaces, which RenderPlaces hands out later. A
        // background must therefore be loaded before the analyser panel's places are used.
        const AnalyserLayout layout = LayOutAnalyserPanel(tables, canvas->analyserPlaces);
        canvas->target = RgbImage(layout.clientWidth, layout.clientHeight, 0);
        PaintAnalyserBackground(CanvasOf(canvas), layout, layout.clientWidth, layout.clientHeight);
        return true;
    }
    // Checked before PanelBackgrounds is indexed; the empty and analyser panels have already
    // returned above.
    if (panelType < 0 || panelType >= BitmapPanelCount) {
        *error = "no bitmap panel of type " + std::to_string(panelType);
        return false;
    }
    const PanelBitmapSlot& entry = PanelBackgrounds[panelType];
    const std::string path = artFolder + "/" + ArtFileName(entry.resource);
    if (!ReadBmpFile(path, &canvas->target, error)) return false;
    if (canvas->target.width != entry.width || canvas->target.height != entry.height) {
        *error = path + " has the wrong size";
        return false;
    }
    return true;
}

// Types 0, 1 and 2 give the dual mono, stereo and analyser settings tables. Any other type gives
// null with a count of 0.
ParamDesc* RenderTable(ParamTables& tables, int panelType, int* count) {
    switch (panelType) {
        case 0: *count = DualMonoCount; return tables.dualMono;
        case 1: *count = StereoCount; return tables.stereo;
        case 2: *count = AnalyserCount; return tables.analyser;
        case PanelAnalyser: *count = AnalyserDisplayCount; return tables.display;
        default: *count = 0; return nullptr;
    }
}

const ParamPlace* RenderPlaces(const SoftCanvas& canvas, int panelType) {
    switch (panelType) {
        case 0: return FixedPlaces(TableDualMono);
        case 1: return FixedPlaces(TableStereo);
        case 2: return FixedPlaces(TableAnalyser);
        // These places are the ones laid out by the last LoadPanelBackground on this canvas;
        // before that, they are the StartAnalyserPlaces values.
        case PanelAnalyser: return canvas.analyserPlaces.at;
        default: return nullptr;
    }
}

// The order matters. The slot bitmaps come first, then the background, which lays out the analyser
// places, and only then are the table and places taken for drawing the controls.
bool RenderPanel(ParamTables& tables, SoftCanvas* canvas, const std::string& artFolder, int panelType,
                 std::string* error) {
    if (!LoadSlotBitmaps(canvas, artFolder, error)) return false;
    if (!LoadPanelBackground(tables, canvas, artFolder, panelType, error)) return false;
    int count = 0;
    ParamDesc* table = RenderTable(tables, panelType, &count);
    DrawMarkedControls(CanvasOf(canvas), table, RenderPlaces(*canvas, panelType), count, true);
    return true;
}

namespace {

// Fraction of the band range by place in the spectrum (0 the lowest band,
// 1 the highest): full low mids, falling towards the highs, with a ripple.
double SpectrumShape(double x) {
    // The points run in increasing x. The first point whose x is at or past the argument ends a
    // linear piece, so x = 0.05 gives 0.60 + 0.5 × 0.18 = 0.69 before the ripple. Past 1 the last
    // value, 0.30, holds.
    static const double Points[][2] = {{0.0, 0.60}, {0.10, 0.78}, {0.22, 0.88}, {0.35, 0.76},
                                       {0.50, 0.71}, {0.65, 0.62}, {0.80, 0.50}, {1.0, 0.30}};
    constexpr int N = sizeof Points / sizeof Points[0];
    double f = Points[N - 1][1];
    for (int i = 1; i < N; ++i) {
        if (x <= Points[i][0]) {
            const double t = (x - Points[i - 1][0]) / (Points[i][0] - Points[i - 1][0]);
            f = Points[i - 1][1] + t * (Points[i][1] - Points[i - 1][1]);
            break;
        }
    }
    // The sine adds a ripple of at most 0.05 either way.
    return f + 0.05 * std::sin(23.0 * x + 0.7);
}

void ApplyAnalyserDemoValues(ParamTables& tables) {
    const AnalyserLayout layout = ComputeAnalyserLayout(CurrentAnalyserSettings(tables));
    const AnalyserGeometry& g = AnalyserGeometryTable[layout.row];
    const double lo = g.min + layout.shift, hi = g.max + layout.shift, span = hi - lo;
    const int last = layout.shownBands - 1;
    for (int j = 0; j < AnalyserBandSlots; ++j) {
        // Bands hidden below the shown range get column 0 or less. They take the shape value at x
        // = 0, the same as the lowest shown band.
        const int column = j - layout.hiddenBands;
        const double x = column <= 0 ? 0.0 : double(column) / last;
        const double level = lo + span * SpectrumShape(x);
        // The held level sits 5% to 11% of the span above the band's level.
        double held = level + span * (0.05 + 0.06 * std::fabs(std::sin(13.0 * x + 0.4)));
        // One band has just touched the top.
        if (column == last / 4) held = hi - 0.1;
        // Caps every held level 0.1 under the top of the range.
        if (held > hi - 0.1) held = hi - 0.1;
        // Band j's level and held level are adjacent records starting at PosFirstBand.
        tables.display[PosFirstBand + 2 * j].value = level;
        tables.display[PosFirstBand + 2 * j + 1].value = held;
    }
    // RMS left, peak left, peak right (in overload), RMS right; the
    // overload peaks over the two peak meters.
    const double meters[6] = {-16.0, -5.0, 0.0, -11.0, -1.5, 0.0};
    // Writes the six meter records from PosFirstMeter in the order listed above.
    for (int i = 0; i < 6; ++i) tables.display[PosFirstMeter + i].value = meters[i];
}

}  // namespace

// The analyser panel gets computed values. The other panels with tables take fixed id and value
// pairs, and any other type returns with no change.
void ApplyDemoValues(ParamTables& tables, int panelType) {
    if (panelType == PanelAnalyser) {
        ApplyAnalyserDemoValues(tables);
        return;
    }
    struct Demo {
        int id;
        double value;
    };
    static const Demo Dm[] = {
        {12, -18}, {16, -42},   // expander damping readouts
        {46, -9},  {47, -27},   // expander meters
        {28, -4},  {32, -11},   // de-esser readouts
        {44, -6},  {45, -21},   // de-esser meters
        {37, 7},   {40, 12},    // ALC gain readouts
        {42, 7},   {43, 12},    // ALC meters
        {48, -14}, {49, -0.5},  // level bars: right one near full scale
        {59, -8},  {60, 0},     // peak marks: right one in the overload zone
        {50, -8},  {51, 0},     // peak hold readouts
        {64, 0.6},              // correlation
        {1, 1}, {17, 1},        // phase left, expander link
    };
    static const Demo St[] = {
        {12, -18}, {16, -24}, {46, -9}, {47, -13}, {28, -4}, {32, -6}, {44, -6}, {45, -8},
        {37, 7},   {42, 7},   {48, -14}, {49, -0.5}, {59, -8}, {60, 0}, {50, -8}, {51, 0},
        {64, 0.6}, {17, 1},
    };
    static const Demo An[] = {{44, 1}, {46, 1}};
    // These defaults are all overwritten by the switch, whose default case returns.
    const Demo* demos = Dm;
    int n = 0;
    int table = TableDualMono;
    switch (panelType) {
        case 0: demos = Dm; n = int(sizeof Dm / sizeof Dm[0]); table = TableDualMono; break;
        case 1: demos = St; n = int(sizeof St / sizeof St[0]); table = TableStereo; break;
        case 2: demos = An; n = int(sizeof An / sizeof An[0]); table = TableAnalyser; break;
        default: return;
    }
    // Ids that FindParam does not find in the table are skipped without a message.
    for (int i = 0; i < n; ++i)
        if (ParamDesc* r = FindParam(tables, table, demos[i].id)) r->value = demos[i].value;
}
