// The panel surface: the drawing pass noted, compared with what the window
// shows, and cut into the rectangles the window gets.
#include "panel/panel_surface.h"

#include <algorithm>

namespace {

int64_t Area(const PanelPixelRect& r) { return static_cast<int64_t>(r.w) * r.h; }

}  // namespace

void PanelSurface::Reset(int32_t width, int32_t height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    shown_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
    pieces_.Reset(height_);
    drawn_.clear();
    changes_.clear();
    whole_ = true;
}

PanelCanvas PanelSurface::Canvas(const PanelCanvas* onSurface) {
    onSurface_ = onSurface;
    PanelCanvas canvas{};
    canvas.context = this;
    canvas.copy = Copy;
    canvas.fill = Fill;
    canvas.line = Line;
    return canvas;
}

void PanelSurface::WholePanelDrawn() {
    pieces_.Reset(height_);
    drawn_.clear();
    whole_ = true;
}

void PanelSurface::Copy(void* context, int slot, int srcX, int srcY, int width, int height, int dstX, int dstY,
                        BlitMode mode) {
    PanelSurface& s = *static_cast<PanelSurface*>(context);
    const PanelCanvas& in = *s.onSurface_;
    if (mode != BlitMode::Copy) {
        s.pieces_.Drawn(dstX, dstY, width, height);
        if (in.copy != nullptr) in.copy(in.context, slot, srcX, srcY, width, height, dstX, dstY, mode);
        s.Drawn(dstX, dstY, width, height);
        return;
    }
    s.pieces_.Copied(slot, srcX, srcY, dstX, dstY, width, height, s.stale_);
    for (const ShownPieces::RowSpan& span : s.stale_) {
        if (in.copy != nullptr)
            in.copy(in.context, slot, srcX, srcY + (span.y - dstY), width, span.h, dstX, span.y, BlitMode::Copy);
        s.Drawn(dstX, span.y, width, span.h);
    }
}

void PanelSurface::Fill(void* context, int x, int y, int width, int height, uint32_t rgb) {
    PanelSurface& s = *static_cast<PanelSurface*>(context);
    const PanelCanvas& in = *s.onSurface_;
    s.pieces_.Drawn(x, y, width, height);
    if (in.fill != nullptr) in.fill(in.context, x, y, width, height, rgb);
    s.Drawn(x, y, width, height);
}

void PanelSurface::Line(void* context, int x0, int y0, int x1, int y1, uint32_t rgb) {
    PanelSurface& s = *static_cast<PanelSurface*>(context);
    const PanelCanvas& in = *s.onSurface_;
    // Every pixel the line may draw: its bounding box.
    const int left = std::min(x0, x1), top = std::min(y0, y1);
    const int width = std::max(x0, x1) - left + 1, height = std::max(y0, y1) - top + 1;
    s.pieces_.Drawn(left, top, width, height);
    if (in.line != nullptr) in.line(in.context, x0, y0, x1, y1, rgb);
    s.Drawn(left, top, width, height);
}

// Kept on the panel, and joined with the rectangle before it where the two
// make one: the cells of a text drawn side by side, the dark and the lit
// part of a bar.
void PanelSurface::Drawn(int32_t x, int32_t y, int32_t w, int32_t h) {
    const int32_t left = std::max(x, 0), top = std::max(y, 0);
    const int32_t right = std::min(x + w, width_), bottom = std::min(y + h, height_);
    if (left >= right || top >= bottom) return;
    if (!drawn_.empty()) {
        PanelPixelRect& last = drawn_.back();
        if (last.x <= left && right <= last.x + last.w && last.y <= top && bottom <= last.y + last.h) return;
        if (last.x == left && last.w == right - left && top <= last.y + last.h && last.y <= bottom) {
            const int32_t y0 = std::min(last.y, top), y1 = std::max(last.y + last.h, bottom);
            last.y = y0;
            last.h = y1 - y0;
            return;
        }
        if (last.y == top && last.h == bottom - top && left <= last.x + last.w && last.x <= right) {
            const int32_t x0 = std::min(last.x, left), x1 = std::max(last.x + last.w, right);
            last.x = x0;
            last.w = x1 - x0;
            return;
        }
    }
    drawn_.push_back({left, top, right - left, bottom - top});
}

// The smallest rectangle inside r holding every pixel that differs from
// what the window shows, and how many differ.
PanelPixelRect PanelSurface::Bounds(const uint32_t* pixels, PanelPixelRect r, int64_t* changed) const {
    const PanelPixelRect b = ChangedPanelPixels(pixels, shown_.data(), width_, r.x, r.y, r.w, r.h);
    int64_t count = 0;
    for (int32_t py = b.y; py < b.y + b.h; ++py) {
        const size_t at = static_cast<size_t>(py) * static_cast<size_t>(width_);
        for (int32_t px = b.x; px < b.x + b.w; ++px) count += pixels[at + px] != shown_[at + px] ? 1 : 0;
    }
    *changed = count;
    return b;
}

// The changes inside r: their bounding box when it is within the copy
// limit, else the two halves of it across its longer side, each on its own.
// Every step shrinks the rectangle, and a single pixel is within any limit.
void PanelSurface::Split(const uint32_t* pixels, PanelPixelRect r) {
    int64_t changed = 0;
    const PanelPixelRect b = Bounds(pixels, r, &changed);
    if (changed == 0) return;
    if (Area(b) * CopyLimitDenominator <= changed * CopyLimitNumerator) {
        changes_.push_back(b);
        Shown(pixels, b);
        return;
    }
    if (b.w >= b.h) {
        const int32_t half = b.w / 2;
        Split(pixels, {b.x, b.y, half, b.h});
        Split(pixels, {b.x + half, b.y, b.w - half, b.h});
    } else {
        const int32_t half = b.h / 2;
        Split(pixels, {b.x, b.y, b.w, half});
        Split(pixels, {b.x, b.y + half, b.w, b.h - half});
    }
}

void PanelSurface::Shown(const uint32_t* pixels, const PanelPixelRect& r) {
    for (int32_t py = r.y; py < r.y + r.h; ++py) {
        const size_t at = static_cast<size_t>(py) * static_cast<size_t>(width_) + static_cast<size_t>(r.x);
        std::copy(pixels + at, pixels + at + r.w, shown_.begin() + static_cast<std::ptrdiff_t>(at));
    }
}

const std::vector<PanelPixelRect>& PanelSurface::Changes(const uint32_t* pixels) {
    changes_.clear();
    if (whole_) {
        whole_ = false;
        drawn_.clear();
        const PanelPixelRect all{0, 0, width_, height_};
        if (Area(all) == 0) return changes_;
        Shown(pixels, all);
        changes_.push_back(all);
        return changes_;
    }
    // Rectangles drawn over twice find their changes shown after the first.
    for (const PanelPixelRect& d : drawn_) Split(pixels, d);
    drawn_.clear();
    return changes_;
}
