// The server's side of the panel view: the tables shared by the unit's
// thread and the requests answered from them.
#include <nlohmann/json.hpp>

#include <memory>

#include "link/link_state.h"
#include "remote/panel_view.h"

namespace {

constexpr int StatusOk = 200, StatusBadRequest = 400, StatusNotFound = 404, StatusNotAllowed = 405,
              StatusUnavailable = 503;

// Builds the body {"error": why}; the replace handler substitutes bad UTF-8 in the reason instead
// of letting dump throw.
RemoteResponse ErrorReply(int status, const std::string& why) {
    nlohmann::json body;
    body["error"] = why;
    return {status, "application/json", body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

}  // namespace

// Starting from StartTables with FunctionNone means a Read before the first Note still yields
// whole tables, and ServePanel answers those with 503.
PanelTables::PanelTables() : tables_(std::make_unique<ParamTables>(StartTables())), function_(FunctionNone) {}
PanelTables::~PanelTables() = default;

// The whole copy is made under the lock, so a Read on the server's thread never sees tables that
// are half overwritten.
void PanelTables::Note(const ParamTables& tables, int function) {
    std::lock_guard<std::mutex> lock(mutex_);
    *tables_ = tables;
    function_ = function;
}

// Copies out under the same mutex, so the caller can draw from its private copy afterwards without
// holding the lock.
void PanelTables::Read(ParamTables* tables, int* function) const {
    std::lock_guard<std::mutex> lock(mutex_);
    *tables = *tables_;
    *function = function_;
}

void ServePanel(const PanelTables& shared, const RemoteRequest& request, const std::string& resource,
                RemoteReply reply) {
    if (request.method != "GET") return reply(ErrorReply(StatusNotAllowed, "only GET here"));
    // Built once, on the first request, under the language's thread-safe static initialisation;
    // when the build has no bitmaps the pointer is reset to null and every request gets 404.
    static const auto art = [] {
        auto a = std::make_shared<PanelArt>();
        if (!BuiltInPanelArt(a.get())) a.reset();
        return a;
    }();
    if (!art) return reply(ErrorReply(StatusNotFound, "this build of the program has no panel bitmaps"));
    int index = 0;
    std::vector<PanelRect> rects;
    std::string error;
    // Only panel.rgba reads the query; for "panel", index stays 0 and rects stays empty.
    if (resource == "panel.rgba" && !ParsePanelPixelsQuery(request.query, &index, &rects, &error))
        return reply(ErrorReply(StatusBadRequest, error));
    // On the heap because the tables are a copy of about 40 KB.
    auto tables = std::make_unique<ParamTables>();
    int function = FunctionNone;
    shared.Read(tables.get(), &function);
    int types[2] = {};
    const int count = PanelTypesOf(function, types);
    if (count == 0) return reply(ErrorReply(StatusUnavailable, "the unit has not been heard yet"));
    if (resource == "panel") {
        std::vector<DrawnPanel> panels(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) DrawPanel(*tables, *art, types[i], &panels[static_cast<size_t>(i)]);
        return reply({StatusOk, "application/json", PanelLayoutJson(panels, std::vector<int>(types, types + count))});
    }
    // The parser knows nothing of the function, so the panel number is checked against the running
    // function's panel count only here.
    if (index >= count) return reply(ErrorReply(StatusBadRequest, "the running function has one panel"));
    DrawnPanel panel;
    DrawPanel(*tables, *art, types[index], &panel);
    std::string body, why;
    // PanelPixels is where each rectangle is checked against the drawn panel's size.
    if (!PanelPixels(panel, rects, &body, &why)) return reply(ErrorReply(StatusBadRequest, why));
    reply({StatusOk, "application/octet-stream", std::move(body)});
}
