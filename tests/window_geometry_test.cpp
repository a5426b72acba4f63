// Dialog centring, fitting a window to its panel on the work area, saved
// rectangles, and the analyser panel's size.
#include <gtest/gtest.h>

#include <cmath>

#include "model/param_tables.h"
#include "panel/analyser_layout.h"
#include "panel/window_geometry.h"
#include "tests/test_support.h"

namespace {

TEST(CenterDialog, CentresOverTheMainWindowAndNeverGoesNegative) {
    // The left is the window's left plus half the width left over: 100 + (802 - 300) / 2 = 351.
    // Likewise 100 + (277 - 101) / 2 = 188 from the top.
    ScreenPoint p = CenteredDialogPosition({100, 100, 902, 377}, 300, 101);
    EXPECT_EQ(p.left, 100 + (802 - 300) / 2);
    EXPECT_EQ(p.top, 100 + (277 - 101) / 2);
    // Here the offset would be 10 + (300 - 400) / 2 = -40, which is clamped to 0 rather than to
    // the window's left.
    p = CenteredDialogPosition({10, 5, 310, 25}, 400, 200);  // larger than the window
    EXPECT_EQ(p.left, 0);
    EXPECT_EQ(p.top, 0);
    p = CenteredDialogPosition({-500, -400, -100, -100}, 50, 50);
    EXPECT_EQ(p.left, 0);
    EXPECT_EQ(p.top, 0);
    p = CenteredDialogPosition({0, 0, 101, 101}, 50, 50);  // 25.5 truncated
    EXPECT_EQ(p.left, 25);
    // The span from INT32_MIN to INT32_MAX does not fit in an int, and the result must still not
    // be negative.
    p = CenteredDialogPosition({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 10, 10);
    EXPECT_GE(p.left, 0);
}

TEST(SavedRectangle, BecomesPositionAndSizeWithoutOverflow) {
    // The width is right minus left and the height is bottom minus top: 490 by 280.
    Placement p = PlacementFromRect({10, 20, 500, 300});
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    EXPECT_EQ(p.width, 490);
    EXPECT_EQ(p.height, 280);
    // An inverted rectangle gives a width of 0, and a coordinate beyond the 16-bit range is
    // clamped to 32767.
    p = PlacementFromRect({INT32_MAX, 0, INT32_MIN, 5});
    EXPECT_EQ(p.width, 0);
    EXPECT_EQ(p.x, 32767);
    p = PlacementFromRect({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
    EXPECT_EQ(p.width, 32767);
    EXPECT_EQ(p.height, 32767);
}

// Frame of 3 pixels at the sides, 22 + 19 above (caption and menu).
PanelFitInput Window(int left, int top, int clientW, int clientH, int wantW, int wantH, bool force) {
    PanelFitInput in{};
    in.workWidth = 1280;
    in.workHeight = 1000;
    // The outer rectangle is the client area plus 6 in width and 44 in height: 22 + 19 above and
    // the 3-pixel frame below.
    in.window = {left, top, left + clientW + 6, top + clientH + 44};
    in.clientWidth = clientW;
    in.clientHeight = clientH;
    in.wantedWidth = wantW;
    in.wantedHeight = wantH;
    in.force = force;
    return in;
}

TEST(FitWindowToPanel, AFittingWindowStays) {
    // When the client area already has the wanted size, only force makes it move.
    EXPECT_FALSE(ComputePanelFit(Window(100, 100, 799, 252, 799, 252, false)).move);
    EXPECT_TRUE(ComputePanelFit(Window(100, 100, 799, 252, 799, 252, true)).move);
}

TEST(FitWindowToPanel, DualMonoToStereoShrinksKeepingTopAndCentre) {
    const PanelFitResult r = ComputePanelFit(Window(100, 100, 799, 252, 799, 234, false));
    ASSERT_TRUE(r.move);
    EXPECT_EQ(r.placement.x, 100);
    EXPECT_EQ(r.placement.y, 100);
    // The width is unchanged (799 + 6), so x stays put. The height loses the 18 pixels of
    // difference, and the top is kept.
    EXPECT_EQ(r.placement.width, 805);
    EXPECT_EQ(r.placement.height, 252 + 44 - 18);
}

TEST(FitWindowToPanel, EmptyPanelKeepsTheHorizontalCentre) {
    const PanelFitResult r = ComputePanelFit(Window(100, 100, 799, 252, 300, 20, true));
    ASSERT_TRUE(r.move);
    // Shrinking from 799 to 300 shifts x by half the difference, 249, so the centre stays. The
    // height is 20 + 44 = 64.
    EXPECT_EQ(r.placement.x, 100 + (799 - 300) / 2);
    EXPECT_EQ(r.placement.width, 306);
    EXPECT_EQ(r.placement.height, 64);
}

TEST(FitWindowToPanel, StaysOnTheWorkArea) {
    PanelFitResult r = ComputePanelFit(Window(100, 900, 799, 252, 799, 252, true));
    // The limits pinned here are the work size minus the client size: a top of 900 comes back to
    // 748, a left of -50 goes to 0, and a left of 1000 comes back to 481.
    EXPECT_EQ(r.placement.y, 1000 - 252);
    r = ComputePanelFit(Window(-50, 100, 799, 252, 799, 252, true));
    EXPECT_EQ(r.placement.x, 0);
    r = ComputePanelFit(Window(1000, 100, 799, 252, 799, 252, true));
    EXPECT_EQ(r.placement.x, 1280 - 799);
}

TEST(FitWindowToPanel, NegativeSizesKeepTheSizeAndOnlyMoveWhenOutside) {
    // A wanted size of -1 keeps the current client size, 306 by 64 outside. With force the window
    // reports a move even where it already is.
    PanelFitResult r = ComputePanelFit(Window(100, 100, 300, 20, -1, -1, true));
    ASSERT_TRUE(r.move);
    EXPECT_EQ(r.placement.x, 100);
    EXPECT_EQ(r.placement.y, 100);
    EXPECT_EQ(r.placement.width, 306);
    EXPECT_EQ(r.placement.height, 64);
    // Outside the work area it is moved in: x goes from -30 to 0 and the top to 1000 - 64 = 936.
    r = ComputePanelFit(Window(-30, 990, 300, 20, -1, -1, true));
    EXPECT_EQ(r.placement.x, 0);
    EXPECT_EQ(r.placement.y, 1000 - 64);
    EXPECT_EQ(r.placement.width, 306);
    EXPECT_FALSE(ComputePanelFit(Window(100, 100, 300, 20, -1, -1, false)).move);
}

// The main window in the Analyser function: its client area follows the
// analyser layout of the current settings, and a paint that finds it fitting
// leaves the window alone.
class AnalyserPanelFit : public ::testing::Test {
protected:
    // Every test starts from the start-up tables, with the fakes emptied.
    void SetUp() override { FreshStart(); }
    // Writes the record's value directly, so out-of-range numbers reach the layout without any
    // clamping.
    static void Set(int id, double v) { FindParam(Unit.tables, TableAnalyser, id)->value = v; }
    static std::pair<int, int> LaidOut() {
        // Fresh start places on each call, so no layout from an earlier step carries over.
        AnalyserPlaces places = StartAnalyserPlaces();
        const AnalyserLayout l = LayOutAnalyserPanel(Unit.tables, places);
        return {l.clientWidth, l.clientHeight};
    }
};

TEST_F(AnalyserPanelFit, TheWindowTakesTheLayoutsSizeOnceAndThenStays) {
    struct Step {
        int id;
        double value;
        int width, height;
        const char* why;
    };
    // The steps build on each other: each one changes a single analyser record on top of the ones
    // before, and an id of -1 changes nothing.
    const Step steps[] = {
        {-1, 0.0, 15 * 14 + 52, 165, "start-up: 10 bands, small, 30 dB, 1.0 dB, 44.1 kHz, meters on"},
        {51, 0.0, 192, 165, "meters off"},
        {33, 6.0, 30 * 14 + 52, 165, "30 bands"},
        {42, 0.0, 472, 163, "0.5 dB"},
        {51, 1.0, 542, 163, "meters on"},
        {43, 2.0, 35 * 24 + 52, 428 + 40, "big"},
        {37, 1.0, 892, 546, "50 dB"},
        {55, 0.0, 34 * 24 + 52, 546, "32 kHz drops a band"},
        {43, 0.0, 34 * 14 + 52, 203 + 40, "small again"},
    };
    // The Dual Mono panel was shown before.
    int clientW = DualMonoPanelWidth, clientH = DualMonoPanelHeight, left = 100, top = 50;
    // Each step models a paint. The window still has the previous client size and must be fitted
    // to the new layout; once fitted, the next paint must leave it alone.
    for (const Step& s : steps) {
        if (s.id >= 0) Set(s.id, s.value);
        const auto size = LaidOut();
        EXPECT_EQ(size, std::make_pair(s.width, s.height)) << s.why;
        const PanelFitResult r = ComputePanelFit(Window(left, top, clientW, clientH, size.first, size.second, false));
        ASSERT_TRUE(r.move) << s.why;
        EXPECT_EQ(r.placement.width, s.width + 6) << s.why;
        EXPECT_EQ(r.placement.height, s.height + 44) << s.why;
        EXPECT_EQ(r.placement.y, top) << s.why << ": the top stays";
        // x changes when the width does, since the horizontal centre is kept, while the top never
        // moves.
        left = r.placement.x;
        clientW = size.first;
        clientH = size.second;
        EXPECT_FALSE(ComputePanelFit(Window(left, top, clientW, clientH, size.first, size.second, false)).move)
            << s.why << ": the next paint does not resize";
    }
}

TEST_F(AnalyserPanelFit, TheBiggestPanelStaysOnASmallWorkArea) {
    Set(33, 6.0);
    Set(43, 2.0);
    Set(37, 1.0);
    Set(42, 0.0);
    const auto size = LaidOut();
    PanelFitInput in = Window(700, 500, 262, 165, size.first, size.second, false);
    in.workWidth = 1024;
    in.workHeight = 600;
    const PanelFitResult r = ComputePanelFit(in);
    ASSERT_TRUE(r.move);
    // The 892 by 546 panel is pulled back from 700, 500 to 132, 54 on a 1024 by 600 work area.
    EXPECT_EQ(r.placement.x, 1024 - 892);
    EXPECT_EQ(r.placement.y, 600 - 546);
}

TEST_F(AnalyserPanelFit, OutOfRangeSettingsStillGiveAPanelInsideTheTables) {
    // A huge value, a negative one, a NaN and a value past the last label.
    Set(43, 1e300);
    Set(33, -5.0);
    Set(37, std::nan(""));
    Set(51, 7.0);
    const auto s = LaidOut();
    // The result is the same 262 by 165 panel as at start-up.
    EXPECT_EQ(s, std::make_pair(15 * 14 + 52, 125 + 40)) << "each counts as its first label, meters on";
}

}  // namespace
