// The one drawing path of every panel window: drawn on the surface, and the
// window given only what changed, in few rectangles. A busy stretch of the
// unit's frames must leave the window exactly as a whole paint would, for a
// copy of at most 1.5 times the pixels that changed.
#include <gtest/gtest.h>

#include <vector>

#include "panel/panel_surface.h"
#include "tests/panel_recorder.h"
#include "tools/render/panel_replay.h"

namespace {

// A surface of plain pixels and a canvas that fills on it: enough to see
// which rectangles a pass hands to the window.
struct Plain {
    std::vector<uint32_t> pixels;
    int32_t width, height;
};

PanelCanvas PlainCanvas(Plain* p) {
    PanelCanvas c{};
    c.context = p;
    c.fill = [](void* ctx, int x, int y, int w, int h, uint32_t rgb) {
        Plain& s = *static_cast<Plain*>(ctx);
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                if (i >= 0 && j >= 0 && i < s.width && j < s.height) s.pixels[static_cast<size_t>(j * s.width + i)] = rgb;
    };
    return c;
}

struct Fill {
    int x, y, w, h;
    uint32_t rgb;
};

int64_t Pixels(const std::vector<PanelPixelRect>& rects) {
    int64_t n = 0;
    for (const PanelPixelRect& r : rects) n += static_cast<int64_t>(r.w) * r.h;
    return n;
}

TEST(PanelSurface, GivesTheWindowWhatChanged) {
    constexpr int W = 40, H = 30;
    const struct {
        const char* what;
        std::vector<Fill> pass;
        int64_t changed;
        size_t copies;  // 0: any number
    } cases[] = {
        {"the same pixels drawn again", {{0, 0, W, H, 0}}, 0, 0},
        {"a bar rising: its new rows, one copy", {{5, 10, 4, 20, 7}, {5, 0, 4, 10, 0}}, 80, 1},
        {"two bars apart: two copies", {{1, 20, 3, 5, 7}, {30, 2, 3, 5, 7}}, 30, 2},
        {"two pieces overlapping: the overlap copied once", {{2, 2, 6, 6, 7}, {4, 4, 6, 6, 9}}, 56, 0},
        {"scattered pixels", {{0, 0, 1, 1, 7}, {39, 29, 1, 1, 7}, {20, 0, 1, 1, 7}, {0, 15, 1, 1, 7}}, 4, 4},
        {"off the panel: only its part on it", {{-5, -5, 10, 10, 7}, {35, 25, 10, 10, 7}}, 50, 2},
    };
    for (const auto& c : cases) {
        Plain plain{std::vector<uint32_t>(W * H, 0), W, H};
        const PanelCanvas onSurface = PlainCanvas(&plain);
        PanelSurface surface;
        surface.Reset(W, H);
        ASSERT_EQ(surface.Changes(plain.pixels.data()).size(), 1u) << "a new surface is shown whole";
        const PanelCanvas canvas = surface.Canvas(&onSurface);
        for (const Fill& f : c.pass) canvas.fill(canvas.context, f.x, f.y, f.w, f.h, f.rgb);
        const std::vector<PanelPixelRect> rects = surface.Changes(plain.pixels.data());
        int64_t changed = 0;
        for (uint32_t p : plain.pixels) changed += p != 0;
        EXPECT_EQ(changed, c.changed) << c.what;
        EXPECT_LE(Pixels(rects) * 2, changed * 3) << c.what;
        if (c.copies != 0) {
            EXPECT_EQ(rects.size(), c.copies) << c.what;
        }
        // Every changed pixel lies in a rectangle.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (plain.pixels[static_cast<size_t>(y * W + x)] == 0) continue;
                bool inside = false;
                for (const PanelPixelRect& r : rects) inside |= r.x <= x && x < r.x + r.w && r.y <= y && y < r.y + r.h;
                EXPECT_TRUE(inside) << c.what << " at " << x << "," << y;
            }
        EXPECT_TRUE(surface.Changes(plain.pixels.data()).empty()) << c.what << ": shown once";
        surface.WholePanelDrawn();
        ASSERT_EQ(surface.Changes(plain.pixels.data()).size(), 1u) << c.what << ": a paint is shown whole";
    }
}

// The unit's frames through the drawing pass: after every frame the window
// is exactly a whole paint of the panel (nothing missed, nothing left
// behind), the bands and meters keep moving, and the window gets at most
// 1.5 times the pixels that changed, in fewer copies than the control
// drawing draws pieces.
TEST(PanelSurface, BusyFramesCostWhatChanged) {
    ArtCanvas();  // the bitmaps must be there
    for (ReplayScene scene : {ReplayScene::AnalyserLargest, ReplayScene::DualMono}) {
        const char* name = scene == ReplayScene::DualMono ? "Dual Mono" : "Analyser";
        ReplayResult run;
        std::string error;
        ASSERT_TRUE(ReplayPanel(scene, 120, QIV_ART_DIR, true, &run, &error)) << name << ": " << error;
        EXPECT_EQ(run.framesUnlikePaint, 0) << name;
        int moving = 0;
        for (const ReplayFrame& f : run.frames) {
            moving += f.pixelsChanged > 0;
            EXPECT_LE(f.pixelsCopied * 2, f.pixelsChanged * 3) << name;
        }
        EXPECT_GT(moving, 100) << name << ": the meters must move";
        const ReplayFrame t = ReplayTotal(run.frames);
        EXPECT_LT(t.windowCopies, t.pieces) << name;
    }
}

}  // namespace
