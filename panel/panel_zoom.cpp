// The panel zoom arithmetic.
#include "panel/panel_zoom.h"

#include <algorithm>
#include <cstring>

PanelSize PanelSizeFromNumber(int32_t number) {
    switch (number) {
        case 100: return PanelSize::Percent100;
        case 150: return PanelSize::Percent150;
        case 200: return PanelSize::Percent200;
        case 300: return PanelSize::Percent300;
        default: return PanelSize::Auto;
    }
}

int WantedZoomHalves(PanelSize size, int32_t dpi) {
    if (size != PanelSize::Auto) return static_cast<int>(size) * ZoomHalves100 / 100;
    if (dpi <= ScreenDpiBase) return ZoomHalves100;
    const int64_t halves = static_cast<int64_t>(dpi) * ZoomHalves100 / ScreenDpiBase;
    return halves > ZoomHalvesMax ? ZoomHalvesMax : static_cast<int>(halves);
}

int FittingZoomHalves(const ZoomFitInput& in) {
    int halves = in.wantedHalves < ZoomHalves100 ? ZoomHalves100 : in.wantedHalves;
    if (in.panelWidth < 0 || in.panelHeight < 0) return halves;
    for (; halves > ZoomHalves100; --halves) {
        const int64_t w = static_cast<int64_t>(ScaleToScreen(in.panelWidth, halves)) + in.frameWidth;
        const int64_t h = static_cast<int64_t>(ScaleToScreen(in.panelHeight, halves)) + in.frameHeight;
        if (w <= in.workWidth && h <= in.workHeight) break;
    }
    return halves;
}

// Floor division, also for positions left of or above the panel.
static int32_t FloorDiv(int64_t a, int64_t b) { return static_cast<int32_t>(a >= 0 ? a / b : -((-a + b - 1) / b)); }

int32_t ScaleToScreen(int32_t panel, int halves) { return FloorDiv(static_cast<int64_t>(panel) * halves, ZoomHalves100); }

// The largest p with ScaleToScreen(p) <= screen: p * halves / 2 < screen + 1.
int32_t ScaleToPanel(int32_t screen, int halves) {
    return FloorDiv(static_cast<int64_t>(screen) * ZoomHalves100 + ZoomHalves100 - 1, halves);
}

void ZoomPixels(const uint32_t* src, int32_t srcStride, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* dst,
                int32_t dstStride, int halves) {
    for (int32_t py = y; py < y + h; ++py) {
        const uint32_t* row = src + static_cast<int64_t>(py) * srcStride;
        const int32_t top = ScaleToScreen(py, halves), bottom = ScaleToScreen(py + 1, halves);
        if (halves == 2 * ZoomHalves100) {
            // 200 %, the common zoom: each block's two rows written at once.
            // The rows are not copied from each other: a copy per row is a
            // call into the C library's memmove, which under Wine costs more
            // than the pixels.
            uint32_t* upper = dst + static_cast<int64_t>(top) * dstStride + static_cast<int64_t>(x) * 2;
            uint32_t* lower = upper + dstStride;
            for (int32_t px = x; px < x + w; ++px) {
                const uint32_t colour = row[px];
                upper[0] = upper[1] = lower[0] = lower[1] = colour;
                upper += 2;
                lower += 2;
            }
            continue;
        }
        uint32_t* first = dst + static_cast<int64_t>(top) * dstStride;
        if (halves % ZoomHalves100 == 0) {
            // A whole factor: blocks of one width.
            const int32_t factor = halves / ZoomHalves100;
            uint32_t* out = first + static_cast<int64_t>(x) * factor;
            for (int32_t px = x; px < x + w; ++px)
                for (int32_t k = 0; k < factor; ++k) *out++ = row[px];
        } else {
            for (int32_t px = x; px < x + w; ++px) {
                const uint32_t colour = row[px];
                const int32_t right = ScaleToScreen(px + 1, halves);
                for (int32_t sx = ScaleToScreen(px, halves); sx < right; ++sx) first[sx] = colour;
            }
        }
        // The block's other rows repeat its first.
        const int32_t left = ScaleToScreen(x, halves), width = ScaleToScreen(x + w, halves) - left;
        for (int32_t sy = top + 1; sy < bottom; ++sy)
            std::copy(first + left, first + left + width, dst + static_cast<int64_t>(sy) * dstStride + left);
    }
}

void JoinCopies(std::vector<PanelPixelRect>* rects, int64_t slack) {
    const auto area = [](const PanelPixelRect& r) { return static_cast<int64_t>(r.w) * r.h; };
    std::vector<PanelPixelRect>& v = *rects;
    size_t kept = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        PanelPixelRect r = v[i];
        // Joined with a kept one where that pays; a join may make another
        // join pay, so the kept ones are looked at again.
        for (bool joined = true; joined;) {
            joined = false;
            for (size_t k = 0; k < kept; ++k) {
                const PanelPixelRect& o = v[k];
                const int32_t left = std::min(o.x, r.x), top = std::min(o.y, r.y);
                const int32_t right = std::max(o.x + o.w, r.x + r.w), bottom = std::max(o.y + o.h, r.y + r.h);
                const PanelPixelRect both{left, top, right - left, bottom - top};
                if (area(both) > area(o) + area(r) + slack) continue;
                r = both;
                v[k] = v[--kept];
                joined = true;
                break;
            }
        }
        v[kept++] = r;
    }
    v.resize(kept);
}

// Whether n pixels are equal, compared eight at a time in four 8-byte words
// (the C library's memcmp of Windows under Wine goes byte by byte; an 8-byte
// memcpy is one load). Most rows of a frame are unchanged: they are passed
// over with one branch per eight pixels.
static bool SamePixels(const uint32_t* a, const uint32_t* b, int32_t n) {
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x[4], y[4];
        std::memcpy(x, a + i, sizeof x);
        std::memcpy(y, b + i, sizeof y);
        if (((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3])) != 0) return false;
    }
    for (; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

PanelPixelRect ChangedPanelPixels(const uint32_t* src, const uint32_t* shown, int32_t stride, int32_t x, int32_t y,
                                  int32_t w, int32_t h) {
    int32_t left = x + w, right = x - 1, top = y + h, bottom = y - 1;
    for (int32_t py = y; py < y + h; ++py) {
        const uint32_t* now = src + static_cast<int64_t>(py) * stride + x;
        const uint32_t* was = shown + static_cast<int64_t>(py) * stride + x;
        if (SamePixels(now, was, w)) continue;
        int32_t first = 0, last = w - 1;
        while (now[first] == was[first]) ++first;
        while (now[last] == was[last]) --last;
        if (x + first < left) left = x + first;
        if (x + last > right) right = x + last;
        if (py < top) top = py;
        bottom = py;
    }
    if (right < left) return {x, y, 0, 0};
    return {left, top, right - left + 1, bottom - top + 1};
}

void ShownPieces::Reset(int32_t panelHeight) {
    height_ = panelHeight > 0 ? panelHeight : 0;
    columns_.clear();
}

// Rows top to bottom - 1 of the column are not known any more: runs inside
// go, runs across are cut (one across both ends in two).
void ShownPieces::Forget(Column& c, int32_t top, int32_t bottom) {
    for (size_t i = 0; i < c.runs.size();) {
        Run& r = c.runs[i];
        if (r.y1 <= top || r.y0 >= bottom) {
            ++i;
        } else if (r.y0 < top && r.y1 > bottom) {
            const Run below{bottom, r.y1, r.source};
            r.y1 = top;
            c.runs.insert(c.runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, below);
            return;
        } else if (r.y0 < top) {
            r.y1 = top;
            ++i;
        } else if (r.y1 > bottom) {
            r.y0 = bottom;
            ++i;
        } else {
            c.runs.erase(c.runs.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void ShownPieces::Drawn(int32_t x, int32_t y, int32_t w, int32_t h) {
    const int32_t top = std::max(y, 0), bottom = std::min(y + h, height_);
    if (w <= 0 || top >= bottom) return;
    for (Column& c : columns_)
        if (c.x < x + w && x < c.x + c.w) Forget(c, top, bottom);
}

void ShownPieces::Copied(int32_t slot, int32_t srcX, int32_t srcY, int32_t x, int32_t y, int32_t w, int32_t h,
                         std::vector<RowSpan>& stale) {
    stale.clear();
    const int32_t top = std::max(y, 0), bottom = std::min(y + h, height_);
    if (w <= 0 || top >= bottom) return;
    Column* own = nullptr;
    for (Column& c : columns_) {
        if (c.x == x && c.w == w) {
            own = &c;
        } else if (c.x < x + w && x < c.x + c.w) {
            Forget(c, top, bottom);
        }
    }
    if (own == nullptr && h >= TallPiece && columns_.size() < MaxColumns) {
        columns_.push_back(Column{x, w, {}});
        columns_.back().runs.reserve(RunRoom);
        own = &columns_.back();
    }
    if (own == nullptr) {
        stale.push_back({top, bottom - top});
        return;
    }
    // Stale: every row not in a run of this very piece.
    const RowSource now{slot, srcX, srcY - y};
    int32_t from = top;
    for (const Run& r : own->runs) {
        if (r.y1 <= from || !(r.source == now)) continue;
        if (r.y0 >= bottom) break;
        if (r.y0 > from) stale.push_back({from, r.y0 - from});
        from = r.y1;
        if (from >= bottom) break;
    }
    if (from < bottom) stale.push_back({from, bottom - from});
    // The rows hold this piece now, joined with runs of it just above and below.
    Forget(*own, top, bottom);
    std::vector<Run>& runs = own->runs;
    size_t at = 0;
    while (at < runs.size() && runs[at].y1 <= top) ++at;
    Run added{top, bottom, now};
    if (at < runs.size() && runs[at].y0 == bottom && runs[at].source == now) {
        added.y1 = runs[at].y1;
        runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(at));
    }
    if (at > 0 && runs[at - 1].y1 == top && runs[at - 1].source == now) {
        runs[at - 1].y1 = added.y1;
        return;
    }
    runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(at), added);
}
