// A client of qiv72ctl serve for the tests: HTTP requests with a bearer
// token, and a live WebSocket client whose reads give up after a time.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <nlohmann/json.hpp>

namespace serve_client {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using Json = nlohmann::json;

inline constexpr char Control[] = "control-token-0123456789";
inline constexpr char View[] = "view-token-0123456789abc";
inline constexpr int CeilingMs = 20000;

struct Reply {
    int status = 0;
    std::string body;
    std::string type;
    Json json() const { return Json::parse(body, nullptr, false); }
};

// A live client with reads that give up after a time.
class LiveClient {
public:
    // False when the handshake was refused. A small receive buffer makes a
    // client that stops reading fill up soon.
    bool Open(uint16_t port, const std::string& target, const std::string& origin = "", int receiveBuffer = 0) {
        beast::error_code ec;
        ws_.next_layer().open(tcp::v4(), ec);
        if (receiveBuffer > 0) ws_.next_layer().set_option(net::socket_base::receive_buffer_size(receiveBuffer), ec);
        ws_.next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
        if (ec) return false;
        ws_.set_option(websocket::stream_base::decorator([origin](websocket::request_type& r) {
            if (!origin.empty()) r.set(http::field::origin, origin);
        }));
        ws_.handshake("127.0.0.1:" + std::to_string(port), target, ec);
        return !ec;
    }
    std::optional<Json> Read(int ms = CeilingMs) {
        beast::flat_buffer b;
        bool done = false;
        beast::error_code ec;
        ws_.async_read(b, [&](beast::error_code e, size_t) {
            ec = e;
            done = true;
        });
        ioc_.restart();
        ioc_.run_for(std::chrono::milliseconds(ms));
        if (!done) {
            beast::error_code ignored;
            ws_.next_layer().close(ignored);
            ioc_.restart();
            ioc_.run();
            return std::nullopt;
        }
        if (ec) return std::nullopt;
        return Json::parse(beast::buffers_to_string(b.data()), nullptr, false);
    }
    // Reads until a message of `type` that `pred` takes; counts the meter
    // messages read on the way and notes the newest frame among them.
    std::optional<Json> Until(const std::string& type, const std::function<bool(const Json&)>& pred, int* meters = nullptr,
                              uint64_t* newestMeters = nullptr) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(CeilingMs);
        while (std::chrono::steady_clock::now() < end) {
            std::optional<Json> m = Read();
            if (!m) return std::nullopt;
            if (meters != nullptr && (*m)["type"] == "meters") ++*meters;
            if (newestMeters != nullptr && (*m)["type"] == "meters")
                *newestMeters = std::max(*newestMeters, (*m)["frame"].get<uint64_t>());
            if ((*m)["type"] == type && pred(*m)) return m;
        }
        return std::nullopt;
    }
    void Send(const std::string& text) { ws_.write(net::buffer(text)); }

private:
    net::io_context ioc_;
    websocket::stream<tcp::socket> ws_{ioc_};
};


// One request on a connection of its own; status 0 when none came back.
inline Reply HttpRequest(uint16_t port, http::verb method, const std::string& target, const std::string& token,
                         std::string body = "", const std::string& origin = "") {
    net::io_context ioc;
    beast::tcp_stream stream(ioc);
    beast::error_code ec;
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
    if (ec) return {};
    http::request<http::string_body> req{method, target, 11};
    req.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    if (!token.empty()) req.set(http::field::authorization, "Bearer " + token);
    if (!origin.empty()) req.set(http::field::origin, origin);
    req.body() = std::move(body);
    req.prepare_payload();
    http::write(stream, req, ec);
    if (ec) return {};
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(stream, buffer, res, ec);
    if (ec) return {};
    return {static_cast<int>(res.result_int()), res.body(), std::string(res[http::field::content_type])};
}

}  // namespace serve_client
