/*
 * Serves the panel view to the web app. It expands the built-in palette bitmaps into one shared
 * image per resource for each slot and background, turns drawn panels into a JSON layout of their
 * visible control records, and copies requested rectangles of a drawn panel as raw bytes. A pixels
 * request is parsed by ParsePanelPixelsQuery into a panel index and a list of rectangles, which
 * PanelPixels then checks against the panel's size and a cap on total bytes before copying.
 */
#include "remote/panel_view.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>


namespace {

using Json = nlohmann::ordered_json;

constexpr int RgbaBytes = 4;
// Every copied pixel is written fully opaque, whatever the top byte of its source word holds.
constexpr uint32_t Opaque = 0xFF;

// Any panel type not listed here is reported as "empty".
const char* PanelTypeName(int type) {
    switch (type) {
        case PanelDualMono: return "dualmono";
        case PanelStereo: return "stereo";
        case PanelAnalyserSettings: return "settings";
        case PanelAnalyser: return "analyser";
        default: return "empty";
    }
}

// How a page treats a record: what a drag, a tap or a double-tap does to it.
const char* KindName(ControlKind kind) {
    // Scale and Legend both report "legend", and any kind not listed reports "meter".
    switch (kind) {
        case ControlKind::Numeric: return "numeric";
        case ControlKind::Toggle: return "toggle";
        case ControlKind::Choice: return "choice";
        case ControlKind::CyclicChoice: return "cyclic";
        case ControlKind::Readout: return "readout";
        case ControlKind::Indicator: return "indicator";
        case ControlKind::Scale:
        case ControlKind::Legend: return "legend";
        case ControlKind::None: return "none";
        default: return "meter";
    }
}

// A whole number 0 to 99999 from `text` at `*at`, moving past it.
bool ReadCount(const std::string& text, size_t* at, int32_t* out) {
    // Scans up to six digits so a sixth can be seen and refused: "12345," reads 12345 and stops at
    // the comma, while "123456" fails. No sign is accepted.
    size_t end = *at;
    while (end < text.size() && end - *at < 6 && text[end] >= '0' && text[end] <= '9') ++end;
    if (end == *at || end - *at > 5) return false;
    *out = static_cast<int32_t>(std::strtol(text.substr(*at, end - *at).c_str(), nullptr, 10));
    *at = end;
    return true;
}

}  // namespace

// art is reset before anything else, so a false return leaves it empty.
bool BuiltInPanelArt(PanelArt* art) {
    *art = PanelArt{};
    if (PanelArtBitmapCount == 0) return false;
    // Made on first use and kept for the program's life: every panel drawn
    // reads them.
    static const std::vector<std::vector<uint32_t>> pixels = [] {
        std::vector<std::vector<uint32_t>> all(PanelArtBitmapCount);
        for (size_t i = 0; i < PanelArtBitmapCount; ++i) {
            const PanelArtBitmap& b = PanelArtBitmaps[i];
            all[i].resize(static_cast<size_t>(b.width) * static_cast<size_t>(b.height));
            for (size_t k = 0; k < all[i].size(); ++k) {
                // Index bytes are read unsigned; an index outside the palette gives a zero pixel.
                const int index = static_cast<unsigned char>(b.indexes[k]);
                all[i][k] = index < b.colours ? b.palette[index] : 0;
            }
        }
        return all;
    }();
    // A resource with no bitmap gives an empty image; a found one points into the shared static
    // pixels.
    auto find = [](int32_t resource) -> PixelImage {
        for (size_t i = 0; i < PanelArtBitmapCount; ++i) {
            const PanelArtBitmap& b = PanelArtBitmaps[i];
            if (b.resource == resource)
                return {const_cast<uint32_t*>(pixels[i].data()), b.width, b.height};
        }
        return {};
    };
    // A slot for which BitmapSlot returns null keeps its empty image.
    for (int slot = 0; slot < PanelBitmapSlotCount; ++slot)
        if (const PanelBitmapSlot* s = BitmapSlot(slot)) art->slots[slot] = find(s->resource);
    for (int type = 0; type < BitmapPanelCount; ++type) art->backgrounds[type] = find(PanelBackgrounds[type].resource);
    return true;
}

// Splits the query on '&' and ignores parts it does not know. panel defaults to 0, and a repeated
// key is parsed again each time, with a later one replacing the earlier.
bool ParsePanelPixelsQuery(const std::string& query, int* panel, std::vector<PanelRect>* rects, std::string* error) {
    *panel = 0;
    rects->clear();
    bool haveRects = false;
    size_t start = 0;
    // The <= lets a trailing empty part be examined; the break at the end of the body stops after
    // the last part.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string part = query.substr(start, end - start);
        start = end + 1;
        if (part.rfind("panel=", 0) == 0) {
            size_t at = 6;
            int32_t n = 0;
            // The whole value must be digits and at most 1, so "panel=2" and "panel=1x" both fail.
            if (!ReadCount(part, &at, &n) || at != part.size() || n > 1) {
                *error = "panel is 0 or 1";
                return false;
            }
            *panel = n;
        } else if (part.rfind("rects=", 0) == 0) {
            haveRects = true;
            // ";" may come percent-encoded.
            std::string list;
            for (size_t i = 6; i < part.size(); ++i) {
                // Only the separators are unescaped, in either case; any other percent escape is
                // kept literally.
                if (part.compare(i, 3, "%3B") == 0 || part.compare(i, 3, "%3b") == 0) {
                    list += ';';
                    i += 2;
                } else if (part.compare(i, 3, "%2C") == 0 || part.compare(i, 3, "%2c") == 0) {
                    list += ',';
                    i += 2;
                } else {
                    list += part[i];
                }
            }
            size_t at = 0;
            while (at < list.size()) {
                PanelRect r{};
                int32_t* fields[] = {&r.x, &r.y, &r.width, &r.height};
                for (int f = 0; f < 4; ++f) {
                    // Four counts separated by commas make one rectangle: "0,0,10,20;5,5,1,1"
                    // gives two.
                    if (!ReadCount(list, &at, fields[f]) || (f < 3 && (at >= list.size() || list[at++] != ','))) {
                        *error = "rects is X,Y,WIDTH,HEIGHT;... in whole pixels";
                        return false;
                    }
                }
                // Checked before the push, so the rectangle after MaxPanelRects fails.
                if (rects->size() == MaxPanelRects) {
                    *error = "at most " + std::to_string(MaxPanelRects) + " rects";
                    return false;
                }
                rects->push_back(r);
                // After a rectangle, only ';' or the end is accepted; a trailing ';' simply ends
                // the list.
                if (at < list.size() && list[at++] != ';') {
                    *error = "rects is X,Y,WIDTH,HEIGHT;... in whole pixels";
                    return false;
                }
            }
        }
        if (end == query.size()) break;
    }
    // A missing rects= part, or one with no rectangle, fails.
    if (!haveRects || rects->empty()) {
        *error = "rects is X,Y,WIDTH,HEIGHT;... in whole pixels";
        return false;
    }
    return true;
}

// types is read in step with panels, one type per panel index.
std::string PanelLayoutJson(const std::vector<DrawnPanel>& panels, const std::vector<int>& types) {
    Json out;
    out["panels"] = Json::array();
    for (size_t i = 0; i < panels.size(); ++i) {
        const DrawnPanel& p = panels[i];
        Json panel;
        panel["type"] = PanelTypeName(types[i]);
        panel["width"] = p.width;
        panel["height"] = p.height;
        panel["records"] = Json::array();
        // Records and places pair up by index, as far as the shorter list goes.
        for (size_t k = 0; k < p.records.size() && k < p.places.size(); ++k) {
            const ParamDesc& r = p.records[k];
            const ParamPlace& at = p.places[k];
            if (at.kind == ControlKind::None) continue;
            Json j;
            j["id"] = r.id;
            j["name"] = r.name;
            j["kind"] = KindName(at.kind);
            j["x"] = at.x;
            j["y"] = at.y;
            j["width"] = at.width;
            j["height"] = at.height;
            j["hidden"] = at.hidden;
            // JSON has no NaN or infinity, so such values are written as null.
            if (std::isfinite(r.value)) j["value"] = r.value;
            else j["value"] = nullptr;
            panel["records"].push_back(std::move(j));
        }
        out["panels"].push_back(std::move(panel));
    }
    return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Every rectangle is validated and the total is capped before anything is written, so a failure
// leaves out untouched.
bool PanelPixels(const DrawnPanel& panel, const std::vector<PanelRect>& rects, std::string* out, std::string* error) {
    size_t bytes = 0;
    for (const PanelRect& r : rects) {
        // x and y are never negative, as ReadCount takes no sign, so checking the far edges keeps
        // each rectangle inside the panel.
        if (r.width <= 0 || r.height <= 0 || r.x + r.width > panel.width || r.y + r.height > panel.height) {
            *error = "a rect outside the panel's " + std::to_string(panel.width) + " x " +
                     std::to_string(panel.height) + " pixels";
            return false;
        }
        bytes += static_cast<size_t>(r.width) * static_cast<size_t>(r.height) * RgbaBytes;
    }
    // Overlapping rectangles could ask for far more than the panel holds.
    if (bytes > MaxPanelCopies * panel.pixels.size() * RgbaBytes) {
        *error = "the rects ask for more than " + std::to_string(MaxPanelCopies) + " times the panel";
        return false;
    }
    // Sized once for all rectangles, which are then written back to back, row by row.
    out->assign(bytes, '\0');
    size_t at = 0;
    for (const PanelRect& r : rects) {
        for (int32_t y = r.y; y < r.y + r.height; ++y) {
            const uint32_t* row = panel.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(panel.width);
            for (int32_t x = r.x; x < r.x + r.width; ++x) {
                const uint32_t p = row[x];
                (*out)[at++] = static_cast<char>((p >> 16) & 0xFF);
                (*out)[at++] = static_cast<char>((p >> 8) & 0xFF);
                (*out)[at++] = static_cast<char>(p & 0xFF);
                (*out)[at++] = static_cast<char>(Opaque);
            }
        }
    }
    return true;
}
