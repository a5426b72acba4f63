// The one drawing path of every panel window: drawn on the surface, and the
// window given only what changed, in few rectangles. A busy stretch of the
// unit's frames must leave the window exactly as a whole paint would, for a
// copy of at most 1.5 times the pixels that changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "panel/analyser_layout.h"
#include "panel/control_drawing.h"
#include "panel/panel_surface.h"
#include "panel/pixel_canvas.h"
#include "tests/panel_recorder.h"
#include "tests/test_support.h"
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

// A bitmap panel's background as the art folder holds it.
std::vector<uint32_t> LoadedBackground(int type) {
    SoftCanvas canvas;
    std::string error;
    EXPECT_TRUE(LoadPanelBackground(Unit.tables, &canvas, QIV_ART_DIR, type, &error)) << error;
    return canvas.target.pixels;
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

// The program's canvas over the generated bitmaps, beside the software
// canvas that the golden images come from.
struct PixelTarget {
    PixelImage slots[PanelBitmapSlotCount];
    std::vector<uint32_t> pixels;
    PixelCanvasTarget target{};

    explicit PixelTarget(const RgbImage& start) : pixels(start.pixels) {
        SoftCanvas& art = ArtCanvas();
        for (int s = 0; s < PanelBitmapSlotCount; ++s)
            slots[s] = {art.slots[s].pixels.data(), art.slots[s].width, art.slots[s].height};
        target = {{pixels.data(), start.width, start.height},
                  [](void* context, int slot) -> const PixelImage* {
                      auto* t = static_cast<PixelTarget*>(context);
                      return slot >= 0 && slot < PanelBitmapSlotCount ? &t->slots[slot] : nullptr;
                  },
                  this};
    }
};

TEST(PixelCanvas, PaintsAsTheSoftwareCanvas) {
    // Every panel with the golden images' values.
    for (int type : {PanelDualMono, PanelStereo, PanelAnalyserSettings, PanelAnalyser}) {
        FreshStart();
        ApplyDemoValues(Unit.tables, type);
        SoftCanvas soft;
        std::string error;
        ASSERT_TRUE(RenderPanel(Unit.tables, &soft, QIV_ART_DIR, type, &error)) << error;
        RgbImage start = soft.target;
        if (type == PanelAnalyser) std::fill(start.pixels.begin(), start.pixels.end(), 0u);
        PixelTarget p(start);
        const PanelCanvas canvas = PixelCanvas(&p.target);
        AnalyserPlaces places = StartAnalyserPlaces();
        if (type == PanelAnalyser) {
            PaintAnalyserBackground(canvas, LayOutAnalyserPanel(Unit.tables, places), start.width, start.height);
        } else {
            const std::vector<uint32_t> background = LoadedBackground(type);
            std::copy(background.begin(), background.end(), p.pixels.begin());
        }
        int count = 0;
        ParamDesc* table = RenderTable(Unit.tables, type, &count);
        DrawMarkedControls(canvas, table, type == PanelAnalyser ? places.at : RenderPlaces(soft, type), count, true);
        EXPECT_TRUE(p.pixels == soft.target.pixels) << "panel type " << type;
    }
    FreshStart();
    // Pieces and lines across every edge, plain and OR-ed.
    SoftCanvas& art = ArtCanvas();
    SoftCanvas soft;
    for (int s = 0; s < PanelBitmapSlotCount; ++s) soft.slots[s] = art.slots[s];
    soft.target = RgbImage(30, 20, 0x123456);
    PixelTarget p(soft.target);
    for (const PanelCanvas& c : {CanvasOf(&soft), PixelCanvas(&p.target)}) {
        c.copy(c.context, 1, 6, 0, 12, 9, -4, -3, BlitMode::Copy);
        c.copy(c.context, 1, 30, 0, 12, 9, 25, 15, BlitMode::Or);
        c.copy(c.context, 1, 0, 0, 600, 9, 3, 8, BlitMode::Copy);  // wider than the bitmap
        c.fill(c.context, -2, 17, 40, 9, 0xABCDEF);
        c.line(c.context, -3, 5, 35, 5, 0x010203);
        c.line(c.context, 29, -1, 29, 25, 0x040506);
    }
    EXPECT_TRUE(p.pixels == soft.target.pixels);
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
            EXPECT_LE(f.pixelsCopied * 2, f.pixelsChanged * 3) << name << " copied " << f.pixelsCopied << " changed " << f.pixelsChanged;
        }
        EXPECT_GT(moving, 100) << name << ": the meters must move";
        const ReplayFrame t = ReplayTotal(run.frames);
        EXPECT_LT(t.windowCopies, t.pieces) << name;
    }
}

}  // namespace
