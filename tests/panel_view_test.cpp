// The panel view's server side: the panels drawn with the bitmaps built
// into the program equal the render tool's for the same tables, every
// panel type, the tables left as they were; and the pixel requests a page
// makes.
#include <gtest/gtest.h>

#include <memory>

#include "remote/panel_view.h"
#include "tools/render/soft_canvas.h"

namespace {

TEST(PanelView, DrawsEveryPanelAsTheRenderToolWithTheTablesUntouched) {
    PanelArt art;
    ASSERT_TRUE(BuiltInPanelArt(&art));
    for (int type : {PanelDualMono, PanelStereo, PanelAnalyserSettings, PanelAnalyser}) {
        SCOPED_TRACE(type);
        auto tables = std::make_unique<ParamTables>(StartTables());
        ApplyDemoValues(*tables, type);
        const auto before = std::make_unique<ParamTables>(*tables);
        DrawnPanel drawn;
        ASSERT_TRUE(DrawPanel(*tables, art, type, &drawn));
        // Drawing clears Redraw bits and the layout places the display's
        // records: neither may reach the unit's own tables.
        for (int t = TableDualMono; t <= TableAnalyserDisplay; ++t) {
            const ParamDesc* a = TableByNumber(*before, t);
            const ParamDesc* b = TableByNumber(*tables, t);
            for (int i = 0; i < TableRecordCount(t); ++i) {
                EXPECT_EQ(a[i].flags, b[i].flags) << t << " " << i;
                EXPECT_EQ(a[i].kind, b[i].kind) << t << " " << i;
                EXPECT_EQ(a[i].min, b[i].min) << t << " " << i;
                EXPECT_EQ(a[i].max, b[i].max) << t << " " << i;
            }
        }

        SoftCanvas canvas;
        std::string error;
        ASSERT_TRUE(RenderPanel(*tables, &canvas, QIV_ART_DIR, type, &error)) << error;
        ASSERT_EQ(drawn.width, canvas.target.width);
        ASSERT_EQ(drawn.height, canvas.target.height);
        int differ = 0;
        for (size_t i = 0; i < drawn.pixels.size(); ++i) differ += drawn.pixels[i] != canvas.target.pixels[i];
        EXPECT_EQ(differ, 0);
    }
}

TEST(PanelView, PixelRequests) {
    int panel = 0;
    std::vector<PanelRect> rects;
    std::string error;
    ASSERT_TRUE(ParsePanelPixelsQuery("panel=1&rects=1,2,3,4%3B0,0,1,1&x=y", &panel, &rects, &error)) << error;
    EXPECT_EQ(panel, 1);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].x, 1);
    EXPECT_EQ(rects[0].height, 4);
    for (const char* bad : {"", "rects=", "rects=1,2,3", "rects=1,2,3,4;x", "panel=2&rects=0,0,1,1", "rects=-1,0,1,1"}) {
        EXPECT_FALSE(ParsePanelPixelsQuery(bad, &panel, &rects, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }

    DrawnPanel drawn;
    drawn.width = 3;
    drawn.height = 2;
    drawn.pixels = {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x102030};
    std::string out;
    ASSERT_TRUE(PanelPixels(drawn, {{1, 1, 2, 1}}, &out, &error)) << error;
    EXPECT_EQ(out, std::string("\x0D\x0E\x0F\xFF\x10\x20\x30\xFF", 8));
    EXPECT_FALSE(PanelPixels(drawn, {{2, 0, 2, 1}}, &out, &error));
    EXPECT_FALSE(PanelPixels(drawn, {{0, 0, 3, 2}, {0, 0, 3, 2}, {0, 0, 3, 2}}, &out, &error));
}

}  // namespace
