// The unit's front panel for the web app: the server draws the panels of
// the running function as the program's windows draw them (panel/
// panel_render.h, with the panel bitmaps built into the program) and gives
//   GET /api/units/{unit}/panel        where every control sits:
//     {"panels":[{"type":"dualmono","width":W,"height":H,"records":[{"id":N,
//      "name":"...","kind":"numeric","x":X,"y":Y,"width":W,"height":H,
//      "hidden":false,"value":V}, ...]}, ...]}
//   GET /api/units/{unit}/panel.rgba?panel=K&rects=X,Y,W,H;X,Y,W,H...
//     the pixels of those rectangles of panel K (0 is the first in the
//     list above) as they are now, as RGBA bytes, rectangle after
//     rectangle, row by row: what a page puts straight into its canvas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "panel/panel_render.h"
#include "remote/http_server.h"


// The panel bitmaps as the build drew them, by resource number; none in a
// build without them (the Windows one).
struct PanelArtBitmap {
    int32_t resource;
    int32_t width, height;
    const uint32_t* palette;  // 0x00RRGGBB
    int32_t colours;
    const char* indexes;  // width x height palette indexes, rows top down
};
extern const PanelArtBitmap PanelArtBitmaps[];
extern const size_t PanelArtBitmapCount;

// The built-in bitmaps by slot, as pixels made once and kept; false when
// the build has none.
bool BuiltInPanelArt(PanelArt* art);

struct PanelRect {
    int32_t x, y, width, height;
};
// At most this many rectangles a request.
inline constexpr size_t MaxPanelRects = 512;
// Nor more pixels than this many whole panels.
inline constexpr size_t MaxPanelCopies = 2;

// "panel=K&rects=X,Y,W,H;..." (other parameters ignored); false with the
// reason for anything else. The rectangles are checked against the panel
// later (PanelPixels).
bool ParsePanelPixelsQuery(const std::string& query, int* panel, std::vector<PanelRect>* rects, std::string* error);

// The panels of the running function with their records, as above.
std::string PanelLayoutJson(const std::vector<DrawnPanel>& panels, const std::vector<int>& types);

// The RGBA bytes of `rects` of `panel`; false with the reason when one
// leaves the panel or is empty.
bool PanelPixels(const DrawnPanel& panel, const std::vector<PanelRect>& rects, std::string* out, std::string* error);

// The unit's tables as its thread last saw them, for drawing the panel on
// the server's thread: the unit's thread, which answers the unit's frames,
// never draws, and a request needs no turn of it.
class PanelTables {
public:
    PanelTables();
    ~PanelTables();
    // The unit's thread, after every poll: a copy of about 40 KB.
    void Note(const ParamTables& tables, int function);
    // Any thread: the last copy and the function it is of (FunctionNone
    // before the first).
    void Read(ParamTables* tables, int* function) const;

private:
    mutable std::mutex mutex_;
    std::unique_ptr<ParamTables> tables_;
    int function_;
};

// Answers GET of "panel" and "panel.rgba" from the last copy of the tables.
void ServePanel(const PanelTables& tables, const RemoteRequest& request, const std::string& resource,
                RemoteReply reply);
