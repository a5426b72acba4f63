// The control drawing allocates nothing: a full paint and the redraw after a
// device frame, and the analyser panel's layout and background, run without
// a single call of the global allocator. Its own program, because it
// replaces operator new to count.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "panel/analyser_layout.h"
#include "panel/control_drawing.h"
#include "panel/panel_surface.h"
#include "tests/test_support.h"

namespace {

bool Counting = false;
long Allocations = 0;

void* Allocate(std::size_t n) {
    if (Counting) ++Allocations;
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

long Copies = 0;

PanelCanvas CountingCanvas() {
    PanelCanvas c{};
    c.copy = [](void*, int, int, int, int, int, int, int, BlitMode) { ++Copies; };
    c.fill = [](void*, int, int, int, int, uint32_t) {};
    c.line = [](void*, int, int, int, int, uint32_t) {};
    return c;
}

}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(NoAllocation, PaintsRedrawsAndHitTests) {
    FreshStart();
    // Give the analyser display's scales and legends something to draw.
    Unit.tables.display[0].step = 10;
    Unit.tables.display[1].step = 10;
    const PanelCanvas canvas = CountingCanvas();
    Counting = true;  // the counter sees the allocator
    delete new int(1);
    Counting = false;
    ASSERT_EQ(Allocations, 1);
    Allocations = 0;
    Copies = 0;
    Counting = true;
    for (int t = TableDualMono; t <= TableAnalyserDisplay; ++t) {
        ParamDesc* table = TableByNumber(Unit.tables, t);
        const int count = TableRecordCount(t);
        const ParamPlace* places = FixedPlaces(t);
        DrawMarkedControls(canvas, table, places, count, true);
        for (int i = 0; i < count; i += 3) table[i].flags |= Redraw;
        DrawMarkedControls(canvas, table, places, count, false);
        int hits = 0;
        for (int i = NextHitControl(places, count, 0, 300, 35); i >= 0; i = NextHitControl(places, count, i + 1, 300, 35))
            ++hits;
        (void)hits;
    }
    Counting = false;
    EXPECT_EQ(Allocations, 0);
    EXPECT_GT(Copies, 1000);
    FreshStart();
}

// A paint of the analyser panel: the layout for the settings, the
// background, every record.
TEST(NoAllocation, AnalyserPanelPaints) {
    FreshStart();
    const PanelCanvas canvas = CountingCanvas();
    static AnalyserPlaces places = StartAnalyserPlaces();
    Allocations = 0;
    Copies = 0;
    Counting = true;
    for (double size = 0; size < 3; ++size) {
        for (double meters = 0; meters < 2; ++meters) {
            FindParam(Unit.tables, TableAnalyser, 43)->value = size;
            FindParam(Unit.tables, TableAnalyser, 51)->value = meters;
            FindParam(Unit.tables, TableAnalyser, 40)->value = 2;  // Peak Hold
            const AnalyserLayout layout = LayOutAnalyserPanel(Unit.tables, places);
            PaintAnalyserBackground(canvas, layout, layout.clientWidth, layout.clientHeight);
            DrawMarkedControls(canvas, Unit.tables.display, places.at, AnalyserDisplayCount, true);
        }
    }
    Counting = false;
    EXPECT_EQ(Allocations, 0);
    EXPECT_GT(Copies, 6 * 60);
    FreshStart();
}

// The frame path of a panel window: a redraw through its surface and what
// it hands to the window, once the surface has seen a first frame.
struct Pixels {
    std::vector<uint32_t> image;
    int width, height;
};

PanelCanvas PaintingCanvas(Pixels* p) {
    PanelCanvas c{};
    c.context = p;
    // Each piece leaves its own colour, so that moved meters change pixels.
    c.copy = [](void* ctx, int slot, int, int sy, int w, int h, int dx, int dy, BlitMode) {
        Pixels& s = *static_cast<Pixels*>(ctx);
        for (int y = dy; y < dy + h; ++y)
            for (int x = dx; x < dx + w; ++x)
                if (x >= 0 && y >= 0 && x < s.width && y < s.height)
                    s.image[static_cast<size_t>(y * s.width + x)] = static_cast<uint32_t>(slot * 977 + sy + y - dy);
    };
    c.fill = [](void*, int, int, int, int, uint32_t) {};
    c.line = [](void*, int, int, int, int, uint32_t) {};
    return c;
}

TEST(NoAllocation, FrameRedrawsThroughThePanelSurface) {
    FreshStart();
    Pixels pixels{std::vector<uint32_t>(600 * 400, 0), 600, 400};
    const PanelCanvas onSurface = PaintingCanvas(&pixels);
    PanelSurface surface;
    surface.Reset(pixels.width, pixels.height);
    ParamDesc* table = Unit.tables.dualMono;
    const auto frame = [&](int k) {
        for (int i = 0; i < DualMonoCount; ++i) {
            table[i].value = table[i].min + (table[i].max - table[i].min) * ((i + k) % 7) / 6.0;
            table[i].flags |= Redraw;
        }
        DrawMarkedControls(surface.Canvas(&onSurface), table, FixedPlaces(TableDualMono), DualMonoCount, k == 0);
        return surface.Changes(pixels.image.data()).size();
    };
    for (int k = 0; k < 7; ++k) frame(k);  // every level once: the lists have their room
    Allocations = 0;
    size_t copies = 0;
    Counting = true;
    for (int k = 0; k < 7; ++k) copies += frame(k);
    Counting = false;
    EXPECT_EQ(Allocations, 0);
    EXPECT_GT(copies, 7u);
    FreshStart();
}

}  // namespace
