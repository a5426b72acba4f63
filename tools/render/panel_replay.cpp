// The replay: unit model, link core, drawing pass, surface and window.
#include "tools/render/panel_replay.h"

#include <algorithm>
#include <memory>

#include "link/frame_receiver.h"
#include "link/link_state.h"
#include "link/unit_session.h"
#include "model/param_tables.h"
#include "panel/analyser_layout.h"
#include "panel/control_drawing.h"
#include "panel/panel_surface.h"
#include "panel/panel_zoom.h"
#include "panel/pixel_canvas.h"
#include "tools/render/soft_canvas.h"
#include "tools/sim/unit_model.h"

namespace {

constexpr uint64_t ReplaySeed = 72;
// Frames before the paint: the link comes online and takes the unit's
// settings.
constexpr int WarmUpFrames = 8;

// A canvas that counts the calls and pixels passing through to `inner`.
struct Counter {
    // The canvas every counted call is passed on to; it must be set before the first call, since
    // each lambda below dereferences it without a check.
    const PanelCanvas* inner = nullptr;
    int32_t calls = 0;
    // Area summed over calls: w*h for copies and fills, and for lines the bounding box of the two
    // ends, so a line from (2,5) to (7,5) adds 6*1 = 6 and a diagonal from (0,0) to (3,3) adds 4*4
    // = 16.
    int64_t pixels = 0;
};

// The lambdas capture nothing, so they convert to the plain function pointers of PanelCanvas;
// `counter` travels as the context and must outlive the returned canvas.
PanelCanvas CountingCanvas(Counter* counter) {
    PanelCanvas c{};
    c.context = counter;
    c.copy = [](void* ctx, int slot, int sx, int sy, int w, int h, int dx, int dy, BlitMode mode) {
        Counter& k = *static_cast<Counter*>(ctx);
        ++k.calls;
        k.pixels += static_cast<int64_t>(w) * h;
        k.inner->copy(k.inner->context, slot, sx, sy, w, h, dx, dy, mode);
    };
    c.fill = [](void* ctx, int x, int y, int w, int h, uint32_t rgb) {
        Counter& k = *static_cast<Counter*>(ctx);
        ++k.calls;
        k.pixels += static_cast<int64_t>(w) * h;
        k.inner->fill(k.inner->context, x, y, w, h, rgb);
    };
    c.line = [](void* ctx, int x0, int y0, int x1, int y1, uint32_t rgb) {
        Counter& k = *static_cast<Counter*>(ctx);
        ++k.calls;
        k.pixels += static_cast<int64_t>(std::max(x0, x1) - std::min(x0, x1) + 1) *
                    (std::max(y0, y1) - std::min(y0, y1) + 1);
        k.inner->line(k.inner->context, x0, y0, x1, y1, rgb);
    };
    return c;
}

// Held behind a unique_ptr in ReplayPanel because its address is the context of the link seams and
// of SlotOf, so it must not move once the session starts.
struct Replay {
    UnitSession session;
    ParamDesc* table = nullptr;
    const ParamPlace* places = nullptr;  // where the panel shows `table`
    int count = 0;
    int panelType = 0;
    bool painted = false;
    bool checkPaint = false;
    SoftCanvas paint;  // the bitmaps, and a whole paint to compare with
    PixelImage slots[PanelBitmapSlotCount];
    std::vector<uint32_t> surface;  // drawn on as the program draws
    PixelCanvasTarget onSurface{};
    RgbImage background;
    RgbImage window;
    PanelSurface shown;
    ReplayFrame frame;  // the pass of the frame being replayed
    int32_t unlikePaint = 0;
};

// The window gets the rectangles the surface gives it, joined as the panel
// windows join them; `frame` counts them and the pixels they change.
void Present(Replay& r) {
    // Every surface pixel that differs from the window counts as changed before any copy, so
    // pixelsCopied can exceed pixelsChanged when joined rectangles take in unchanged pixels.
    const std::vector<uint32_t>& now = r.surface;
    for (size_t i = 0; i < now.size(); ++i)
        if (now[i] != r.window.pixels[i]) ++r.frame.pixelsChanged;
    std::vector<PanelPixelRect> copies = r.shown.Changes(now.data());
    JoinCopies(&copies, JoinSlackPixels);
    for (const PanelPixelRect& c : copies) {
        ++r.frame.windowCopies;
        r.frame.pixelsCopied += static_cast<int64_t>(c.w) * c.h;
        for (int32_t y = c.y; y < c.y + c.h; ++y)
            for (int32_t x = c.x; x < c.x + c.w; ++x)
                r.window.At(x, y) = now[static_cast<size_t>(y) * static_cast<size_t>(r.window.width) + x];
    }
}

const PixelImage* SlotOf(void* context, int slot) {
    Replay& r = *static_cast<Replay*>(context);
    // A slot outside 0 .. PanelBitmapSlotCount - 1 gives nullptr.
    return slot >= 0 && slot < PanelBitmapSlotCount ? &r.slots[slot] : nullptr;
}

// The drawing pass of a redraw request, as the window program runs it.
void Pass(Replay& r, bool all) {
    const PanelCanvas pixels = PixelCanvas(&r.onSurface);
    // The chain runs from the drawing code through `pieces`, then the shown surface's tracking
    // canvas, then `onSurface`, to the pixels; pieces counts what the drawing asks for,
    // surfaceCalls what reaches the surface.
    Counter onSurface{&pixels};
    const PanelCanvas counted = CountingCanvas(&onSurface);
    const PanelCanvas tracked = r.shown.Canvas(&counted);
    Counter pieces{&tracked};
    // With `all` false only the marked controls are drawn.
    DrawMarkedControls(CountingCanvas(&pieces), r.table, r.places, r.count, all);
    r.frame.pieces += pieces.calls;
    r.frame.piecePixels += pieces.pixels;
    r.frame.surfaceCalls += onSurface.calls;
    Present(r);
}

bool LikeWholePaint(Replay& r) {
    // Redraws every visible control from the saved background and compares with the window; the
    // result matches only if each incremental Present copied every change.
    r.paint.target = r.background;
    const PanelCanvas canvas = CanvasOf(&r.paint);
    for (int i = 0; i < r.count; ++i)
        if (!r.places[i].hidden) DrawControl(canvas, r.table[i], r.places[i]);
    return r.paint.target.pixels == r.window.pixels;
}

void RedrawAsked(void* context, PanelTarget target, ParamDesc* table, int, int) {
    Replay& r = *static_cast<Replay*>(context);
    // Warm-up frames can ask for redraws, but `painted` stays false until the first whole pass, so
    // those requests are dropped.
    if (!r.painted || target != PanelTarget::MainWindow || table != r.table) return;
    Pass(r, false);
    if (r.checkPaint && !LikeWholePaint(r)) ++r.unlikePaint;
}

// Link stubs: a read yields no bytes, a write always reports success, and the last seam does
// nothing.
int NothingToRead(void*, uint8_t*, int) { return 0; }
bool AnswerTaken(void*, const uint8_t*, int) { return true; }
void NoTitle(void*) {}

// Feeds one unit frame byte by byte; redraw requests reach RedrawAsked while these bytes are
// received, so their counts land in `r.frame`.
void NextFrame(UnitModel& unit, Replay& r) {
    UnitOutput out{};
    UnitNextOutput(&unit, &out);
    for (size_t i = 0; i < out.size; ++i) ReceiveByte(r.session, out.bytes[i]);
}

}  // namespace

bool ReplayPanel(ReplayScene scene, int frames, const std::string& artFolder, bool checkPaint,
                 ReplayResult* result, std::string* error) {
    auto replay = std::make_unique<Replay>();
    Replay& r = *replay;
    r.checkPaint = checkPaint;
    const LinkSeams seams = {&r, NothingToRead, AnswerTaken, RedrawAsked, NoTitle};
    StartSession(r.session, seams);

    UnitOptions options{};
    options.function = scene == ReplayScene::DualMono ? FunctionDualMono : FunctionAnalyser;
    options.seed = ReplaySeed;
    auto unit = std::make_unique<UnitModel>();
    InitUnit(unit.get(), options);
    if (scene == ReplayScene::DualMono) {
        r.table = r.session.tables.dualMono;
        r.count = DualMonoCount;
        r.panelType = PanelDualMono;
    } else {
        r.table = r.session.tables.display;
        r.count = AnalyserDisplayCount;
        r.panelType = PanelAnalyser;
        // The largest display: type, size, range, resolution, mode, level
        // meters; at the unit where its frames carry them, else in the
        // program's settings.
        const struct {
            int id;
            double value;
        } largest[] = {{33, 6}, {43, 2}, {37, 1}, {42, 0}, {40, 2}, {51, 1}};
        for (const auto& s : largest) {
            UnitSetSetting(unit.get(), s.id, s.value);
            FindParam(r.session.tables, TableAnalyser, s.id)->value = s.value;
        }
    }
    for (int i = 0; i < WarmUpFrames; ++i) NextFrame(*unit, r);
    // After the warm-up the link must report the function the unit was built with, or the replay
    // stops.
    if (r.session.link.deviceFunction != options.function) {
        *error = "the link did not take the unit's function";
        return false;
    }

    // The paint: background, every control, the whole panel to the window.
    if (!LoadSlotBitmaps(&r.paint, artFolder, error) ||
        !LoadPanelBackground(r.session.tables, &r.paint, artFolder, r.panelType, error))
        return false;
    // Kept so that each LikeWholePaint starts from the bare background.
    r.background = r.paint.target;
    r.places = RenderPlaces(r.paint, r.panelType);
    for (int s = 0; s < PanelBitmapSlotCount; ++s)
        r.slots[s] = {r.paint.slots[s].pixels.data(), r.paint.slots[s].width, r.paint.slots[s].height};
    const int32_t width = r.background.width, height = r.background.height;
    r.surface.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    r.onSurface = {{r.surface.data(), width, height}, SlotOf, &r};
    // The analyser panel's surface is painted from its layout; the other panel copies the loaded
    // background.
    if (r.panelType == PanelAnalyser)
        PaintAnalyserBackground(PixelCanvas(&r.onSurface), LayOutAnalyserPanel(r.session.tables, r.paint.analyserPlaces), width, height);
    else
        std::copy(r.background.pixels.begin(), r.background.pixels.end(), r.surface.begin());
    r.window = RgbImage(width, height, 0);
    r.shown.Reset(width, height);
    r.painted = true;
    // The first pass draws all controls into an all-zero window, so nearly the whole panel counts
    // as changed and copied.
    Pass(r, true);
    // Cleared so the first paint's counts stay out of the first replayed frame.
    r.frame = ReplayFrame{};

    result->frames.clear();
    for (int i = 0; i < frames; ++i) {
        NextFrame(*unit, r);
        result->frames.push_back(r.frame);
        // Counts are reset after every frame; a frame with no redraw request records all zeros.
        r.frame = ReplayFrame{};
    }
    result->framesUnlikePaint = r.unlikePaint;
    return true;
}

ReplayFrame ReplayTotal(const std::vector<ReplayFrame>& frames) {
    // An empty list gives a default frame; otherwise each count is summed over all frames.
    ReplayFrame t;
    for (const ReplayFrame& f : frames) {
        t.pieces += f.pieces;
        t.piecePixels += f.piecePixels;
        t.surfaceCalls += f.surfaceCalls;
        t.windowCopies += f.windowCopies;
        t.pixelsCopied += f.pixelsCopied;
        t.pixelsChanged += f.pixelsChanged;
    }
    return t;
}
