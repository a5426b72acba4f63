// A panel drawn on a surface of its own and shown on its window once per
// drawing pass, without the platform. Every panel window, at every zoom,
// draws onto a surface of panel pixels; at the end of the pass the window
// gets only the pixels that pass changed, as a few rectangles, each copied
// once. A frame that moves a few bars therefore costs the window the rows
// between their old and new levels, however many pieces the bars are drawn
// from, and the window never sees a half-drawn control.
//
// The surface keeps a copy of what the window shows and compares with it,
// so nothing the pass drew over with the same pixels is copied. Plain copies
// of tall pieces (bars and meters) skip the rows that already hold their
// piece (ShownPieces): a bar redrawn at a new level costs the surface the
// rows that changed too.
#pragma once

#include <cstdint>
#include <vector>

#include "panel/panel_canvas.h"
#include "panel/panel_zoom.h"

class PanelSurface {
public:
    // A rectangle copied to the window holds at most this many pixels per
    // pixel that changed in it (numerator over denominator): few copies
    // where changes lie close, few pixels where they lie apart.
    static constexpr int64_t CopyLimitNumerator = 3, CopyLimitDenominator = 2;

    // A surface of width x height panel pixels that the window shows nothing
    // of yet.
    void Reset(int32_t width, int32_t height);
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

    // The canvas of a drawing pass: draws through `onSurface`, which draws on
    // the surface's pixels, and notes what it drew. Both must outlive it.
    PanelCanvas Canvas(const PanelCanvas* onSurface);

    // The surface was drawn anew outside the canvas (a paint): no column is
    // known to hold any piece, and the next Changes gives the whole panel.
    void WholePanelDrawn();

    // Whether anything was drawn since the last Changes.
    bool Pending() const { return whole_ || !drawn_.empty(); }

    // The end of a pass: the rectangles of `pixels` (the surface, Width()
    // pixels per row) that the window must be given, each within the copy
    // limit of the pixels that changed in it and in no rectangle before it;
    // from here on they count as shown. The caller copies them to the window
    // now. Valid until the next call.
    const std::vector<PanelPixelRect>& Changes(const uint32_t* pixels);

private:
    static void Copy(void* context, int slot, int srcX, int srcY, int width, int height, int dstX, int dstY,
                     BlitMode mode);
    static void Fill(void* context, int x, int y, int width, int height, uint32_t rgb);
    static void Line(void* context, int x0, int y0, int x1, int y1, uint32_t rgb);
    void Drawn(int32_t x, int32_t y, int32_t w, int32_t h);
    void Split(const uint32_t* pixels, PanelPixelRect r);
    PanelPixelRect Bounds(const uint32_t* pixels, PanelPixelRect r, int64_t* changed) const;
    void Shown(const uint32_t* pixels, const PanelPixelRect& r);

    int32_t width_ = 0, height_ = 0;
    const PanelCanvas* onSurface_ = nullptr;
    std::vector<uint32_t> shown_;  // the panel as the window shows it
    ShownPieces pieces_;
    std::vector<ShownPieces::RowSpan> stale_;
    std::vector<PanelPixelRect> drawn_;    // where the pass drew, merged where they touch
    std::vector<PanelPixelRect> changes_;  // what Changes gave last
    bool whole_ = false;
};
