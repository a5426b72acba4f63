#include "remote/http_server.h"

#ifndef QIV_TLS
#define QIV_TLS 0
#endif

#include <atomic>
#include <chrono>
#include <deque>
#include <optional>
#include <set>
#include <thread>

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <nlohmann/json.hpp>

#if QIV_TLS
#include <boost/asio/ssl.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>
#endif

#include "remote/listen_error.h"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using PlainStream = beast::tcp_stream;
#if QIV_TLS
using TlsStream = beast::ssl_stream<beast::tcp_stream>;
#endif

namespace {

constexpr size_t MaxHeaderFields = 64;
constexpr size_t MaxLiveMessageBytes = 64 * 1024;
constexpr char ServerName[] = "qiv72";
constexpr char ApiPrefix[] = "/api/";
// The OSC address space (OSCQuery), answered by the API's handler.
constexpr char OscQueryPath[] = "/osc";
#if !QIV_TLS
constexpr char NoTlsText[] = "this build has no TLS: it serves plain HTTP only";
#endif
// A client that asked to close, or the server's end: how long the other
// side gets to answer before the connection is simply dropped.
constexpr auto StopGrace = std::chrono::milliseconds(1000);
constexpr auto StopCheck = std::chrono::milliseconds(5);

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool Changing(http::verb method) { return method != http::verb::get && method != http::verb::head; }

}  // namespace

// A reason may quote what a client sent, which need not be UTF-8.
std::string ErrorBody(const std::string& message) {
    return nlohmann::json{{"error", message}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// What the server keeps of a live client and of an HTTP connection,
// whichever stream (plain or TLS) they run on.
class LiveClient {
public:
    virtual ~LiveClient() = default;
    virtual int Channel() const = 0;
    virtual void Send(LiveKind kind, std::shared_ptr<const std::string> message) = 0;
    virtual void Drop() = 0;
    virtual void Close(websocket::close_code code) = 0;
};
class Connection {
public:
    virtual ~Connection() = default;
    virtual void Close() = 0;
};

struct RemoteServer::Impl {
    Impl(RemoteServerOptions o, RemoteHandlers h) : options(std::move(o)), handlers(std::move(h)) {}

    RemoteServerOptions options;
    RemoteHandlers handlers;
    // Before the context: handlers still queued in it when it goes hold
    // sessions that count themselves out here.
    std::atomic<int> clients{0};
    std::atomic<uint16_t> port{0};
    net::io_context ioc{1};
    tcp::acceptor acceptor{ioc};
    std::thread thread;
    // Server thread only.
    TokenThrottle throttle;
    std::set<std::shared_ptr<LiveClient>> live;
    std::vector<std::weak_ptr<LiveClient>> leaving;  // told to close at Stop
    std::set<std::weak_ptr<Connection>, std::owner_less<std::weak_ptr<Connection>>> connections;
    bool stopping = false;
#if QIV_TLS
    // Set when the server speaks TLS.
    std::unique_ptr<net::ssl::context> tls;
#endif
    bool SpeaksTls() const {
#if QIV_TLS
        return tls != nullptr;
#else
        return false;
#endif
    }

    void Accept();
    void CloseAll();
    // After CloseAll: stops the server's loop once every live client has
    // answered the close, or at `deadline`, dropping those that have not.
    void AwaitLeaving(std::shared_ptr<net::steady_timer> timer, std::chrono::steady_clock::time_point deadline);
};

// One live client: a queue of messages written one at a time, in which only
// the newest meter message waits.
template <class Stream>
class LiveSession : public LiveClient, public std::enable_shared_from_this<LiveSession<Stream>> {
public:
    LiveSession(RemoteServer::Impl& server, Stream stream, int channel, AccessRole role)
        : server_(server), ws_(std::move(stream)), channel_(channel), role_(role) {
        ++server_.clients;
    }
    ~LiveSession() override { --server_.clients; }

    int Channel() const override { return channel_; }

    void Accept(http::request<http::string_body> request) {
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        ws_.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& r) { r.set(http::field::server, ServerName); }));
        ws_.read_message_max(MaxLiveMessageBytes);
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).socket().set_option(
            net::socket_base::send_buffer_size(server_.options.sendBufferBytes), ignored);
        ws_.async_accept(request, [self = this->shared_from_this()](beast::error_code ec) {
            if (ec) return;
            // Joined and given the snapshot in one step of the server thread,
            // so that no news falls between them.
            self->server_.live.insert(self);
            std::string first = self->server_.handlers.snapshot ? self->server_.handlers.snapshot(self->channel_) : "";
            if (!first.empty()) self->Send(LiveKind::State, std::make_shared<const std::string>(std::move(first)));
            self->Read();
        });
    }

    void Send(LiveKind kind, std::shared_ptr<const std::string> message) override {
        if (closing_) return;
        if (writing_ && NowMs() - writeStartMs_ > server_.options.stallMs) {
            Drop();
            return;
        }
        if (kind == LiveKind::Meters) {
            // The newest meters replace older ones that have not started.
            for (size_t i = writing_ ? 1 : 0; i < queue_.size(); ++i) {
                if (queue_[i].kind == LiveKind::Meters) {
                    queue_[i].text = std::move(message);
                    return;
                }
            }
        }
        queue_.push_back({kind, std::move(message)});
        if (queue_.size() > server_.options.maxQueuedMessages) {
            // It stopped reading: it must not hold the unit's news back for
            // anybody, nor grow without end. A close frame would wait
            // behind the write it does not read, so the connection just ends.
            Drop();
            return;
        }
        Write();
    }

    // Ends the connection without the closing handshake.
    void Drop() override {
        closing_ = true;
        queue_.clear();
        server_.live.erase(this->shared_from_this());
        beast::error_code ec;
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ec);
        beast::get_lowest_layer(ws_).close();
    }

    void Close(websocket::close_code code) override {
        if (closing_) return;
        closing_ = true;
        queue_.clear();
        server_.live.erase(this->shared_from_this());
        ws_.async_close(code, [self = this->shared_from_this()](beast::error_code) {});
    }

private:
    struct Queued {
        LiveKind kind;
        std::shared_ptr<const std::string> text;
    };

    void Read() {
        ws_.async_read(in_, [self = this->shared_from_this()](beast::error_code ec, size_t) {
            if (ec) {
                self->server_.live.erase(self);
                return;
            }
            std::string text = beast::buffers_to_string(self->in_.data());
            self->in_.consume(self->in_.size());
            if (self->server_.handlers.liveMessage) {
                std::weak_ptr<LiveSession> weak = self;
                net::io_context& ioc = self->server_.ioc;
                self->server_.handlers.liveMessage(self->channel_, self->role_, text, [weak, &ioc](RemoteResponse r) {
                    net::post(ioc, [weak, body = std::move(r.body)]() mutable {
                        if (auto s = weak.lock()) s->Send(LiveKind::State, std::make_shared<const std::string>(std::move(body)));
                    });
                });
            }
            self->Read();
        });
    }

    void Write() {
        if (writing_ || queue_.empty() || closing_) return;
        writing_ = true;
        writeStartMs_ = NowMs();
        ws_.text(true);
        ws_.async_write(net::buffer(*queue_.front().text), [self = this->shared_from_this()](beast::error_code ec, size_t) {
            self->writing_ = false;
            if (ec) {
                self->server_.live.erase(self);
                return;
            }
            if (!self->queue_.empty()) self->queue_.pop_front();
            self->Write();
        });
    }

    RemoteServer::Impl& server_;
    websocket::stream<Stream> ws_;
    beast::flat_buffer in_;
    int channel_;
    AccessRole role_;
    std::deque<Queued> queue_;
    bool writing_ = false;
    int64_t writeStartMs_ = 0;
    bool closing_ = false;
};

// One HTTP connection: requests read with bounded size and idle time, each
// checked for its token before anything else looks at it.
template <class Stream>
class HttpSession : public Connection, public std::enable_shared_from_this<HttpSession<Stream>> {
public:
    template <class... TlsContext>
    HttpSession(RemoteServer::Impl& server, tcp::socket socket, TlsContext&... tls)
        : server_(server), stream_(std::move(socket), tls...) {
        ++server_.clients;
        beast::error_code ec;
        const tcp::endpoint peer = Socket().remote_endpoint(ec);
        address_ = ec ? std::string() : peer.address().to_string();
    }
    ~HttpSession() override {
        if (!upgraded_) --server_.clients;
    }

    void Start() {
#if QIV_TLS
        if constexpr (std::is_same_v<Stream, TlsStream>) {
            // The handshake within the idle time, like a request.
            beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(server_.options.idleSeconds));
            stream_.async_handshake(net::ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code ec) {
                if (ec) return self->Close();
                self->Read();
            });
            return;
        }
#endif
        Read();
    }
    void Close() override {
        beast::error_code ec;
        Socket().shutdown(tcp::socket::shutdown_both, ec);
        beast::get_lowest_layer(stream_).close();
    }

private:
    void Read() {
        parser_.emplace();
        parser_->body_limit(server_.options.maxBodyBytes);
        parser_->header_limit(static_cast<uint32_t>(server_.options.maxHeaderBytes));
        beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(server_.options.idleSeconds));
        http::async_read(stream_, buffer_, *parser_, [self = this->shared_from_this()](beast::error_code ec, size_t) {
            if (ec == http::error::body_limit) return self->Refuse(http::status::payload_too_large, "the request is too large");
            if (ec == http::error::header_limit) return self->Refuse(http::status::request_header_fields_too_large, "the headers are too large");
            if (ec) return self->Close();
            self->Handle(self->parser_->release());
        });
    }

    void Refuse(http::status status, const std::string& why) {
        keepAlive_ = false;
        Send(status, "application/json", ErrorBody(why));
    }

    void Handle(http::request<http::string_body> req) {
        keepAlive_ = req.keep_alive();
        version_ = req.version();
        if (static_cast<size_t>(std::distance(req.begin(), req.end())) > MaxHeaderFields)
            return Refuse(http::status::request_header_fields_too_large, "too many header fields");
        const std::string target(req.target());
        const size_t question = target.find('?');
        const std::string path = target.substr(0, question);
        const std::string query = question == std::string::npos ? "" : target.substr(question + 1);
        const bool upgrade = websocket::is_upgrade(req);

        // The token, unless this address has guessed too often lately.
        const PresentedToken presented =
            TokenOfRequest(target, req[http::field::cookie], req[http::field::authorization]);
        AccessRole role = AccessRole::None;
        if (presented.source != TokenSource::None) {
            const int64_t now = NowMs();
            if (!server_.throttle.Allowed(address_, now))
                return Refuse(http::status::too_many_requests, "too many wrong tokens from this address: wait a moment");
            role = RoleOf(server_.options.tokens, presented.token);
            if (role == AccessRole::None) server_.throttle.Failed(address_, now);
            else server_.throttle.Succeeded(address_);
        }
        // A page of another site must not use this browser's cookie.
        if ((upgrade || Changing(req.method())) && !OriginAllowed(req[http::field::origin], req[http::field::host]))
            return Refuse(http::status::forbidden, "requests from pages of other sites are refused");

        if (upgrade) {
            if (role == AccessRole::None) return Refuse(http::status::unauthorized, "a token is needed");
            int channel = 0;
            if (!server_.handlers.openLive || !server_.handlers.openLive(path, &channel))
                return Refuse(http::status::not_found, "no such unit");
            upgraded_ = true;
            --server_.clients;  // the live session counts it from now on
            beast::get_lowest_layer(stream_).expires_never();  // the WebSocket keeps its own times
            auto live = std::make_shared<LiveSession<Stream>>(server_, std::move(stream_), channel, role);
            live->Accept(std::move(req));
            return;
        }
        // A login by URL: the token goes into the cookie and out of the
        // address bar.
        if (presented.source == TokenSource::Query && role != AccessRole::None && !Changing(req.method())) {
            http::response<http::string_body> res{http::status::see_other, version_};
            res.set(http::field::location, TargetWithoutToken(target));
            res.set(http::field::set_cookie, SessionCookie(presented.token, server_.SpeaksTls()));
            res.set(http::field::cache_control, "no-store");
            return Write(std::move(res));
        }
        if (path.rfind(ApiPrefix, 0) == 0 || path == OscQueryPath) {
            if (role == AccessRole::None) return Refuse(http::status::unauthorized, "a token is needed");
            if (role == AccessRole::View && Changing(req.method()))
                return Refuse(http::status::forbidden, "this token may only view");
            if (!server_.handlers.api) return Refuse(http::status::not_found, "not found");
            RemoteRequest request{role, std::string(req.method_string()), path, query, std::move(req.body())};
            // The reply keeps the connection alive until the unit answers.
            net::io_context& ioc = server_.ioc;
            server_.handlers.api(request, [self = this->shared_from_this(), &ioc](RemoteResponse r) {
                net::post(ioc, [self, r = std::move(r)]() mutable {
                    self->Send(static_cast<http::status>(r.status), r.contentType, std::move(r.body));
                });
            });
            return;
        }
        if (req.method() != http::verb::get && req.method() != http::verb::head)
            return Refuse(http::status::method_not_allowed, "only GET here");
        if (role == AccessRole::None) {
            if (path == "/") return Send(http::status::ok, "text/html; charset=utf-8", server_.options.loginPage);
            return Refuse(http::status::unauthorized, "a token is needed");
        }
        for (const RemoteAsset& a : server_.options.assets)
            if (a.path == path) return Send(http::status::ok, a.contentType, a.body);
        Refuse(http::status::not_found, "not found");
    }

    void Send(http::status status, const std::string& type, std::string body) {
        http::response<http::string_body> res{status, version_};
        res.set(http::field::content_type, type);
        res.set(http::field::cache_control, "no-store");
        res.body() = std::move(body);
        Write(std::move(res));
    }

    void Write(http::response<http::string_body> res) {
        res.set(http::field::server, ServerName);
        res.keep_alive(keepAlive_);
        res.prepare_payload();
        auto shared = std::make_shared<http::response<http::string_body>>(std::move(res));
        http::async_write(stream_, *shared, [self = this->shared_from_this(), shared](beast::error_code ec, size_t) {
            if (ec || !self->keepAlive_ || self->server_.stopping) return self->Close();
            self->Read();
        });
    }

    tcp::socket& Socket() { return beast::get_lowest_layer(stream_).socket(); }

    RemoteServer::Impl& server_;
    Stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::string address_;
    unsigned version_ = 11;
    bool keepAlive_ = false;
    bool upgraded_ = false;
};

void RemoteServer::Impl::Accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (ec || stopping) return;
        if (clients >= options.maxClients) {
            // Full: the newcomer is turned away, those already here keep on.
            beast::error_code ignored;
            socket.close(ignored);
        } else {
#if QIV_TLS
            if (tls) {
                auto session = std::make_shared<HttpSession<TlsStream>>(*this, std::move(socket), *tls);
                connections.insert(session);
                session->Start();
            } else
#endif
            {
                auto session = std::make_shared<HttpSession<PlainStream>>(*this, std::move(socket));
                connections.insert(session);
                session->Start();
            }
        }
        for (auto it = connections.begin(); it != connections.end();)
            it = it->expired() ? connections.erase(it) : std::next(it);
        Accept();
    });
}

void RemoteServer::Impl::CloseAll() {
    stopping = true;
    beast::error_code ec;
    acceptor.close(ec);
    for (const auto& weak : connections)
        if (auto s = weak.lock()) s->Close();
    connections.clear();
    const auto clients = live;  // Close takes each out of `live`
    for (const auto& s : clients) {
        leaving.push_back(s);
        s->Close(websocket::close_code::going_away);
    }
}

void RemoteServer::Impl::AwaitLeaving(std::shared_ptr<net::steady_timer> timer,
                                      std::chrono::steady_clock::time_point deadline) {
    bool left = false;
    for (const auto& weak : leaving) left = left || !weak.expired();
    if (left && std::chrono::steady_clock::now() < deadline) {
        timer->expires_after(StopCheck);
        timer->async_wait([this, timer, deadline](beast::error_code) { AwaitLeaving(timer, deadline); });
        return;
    }
    for (const auto& weak : leaving)
        if (auto s = weak.lock()) s->Drop();
    ioc.stop();
}

RemoteServer::RemoteServer(RemoteServerOptions options, RemoteHandlers handlers)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(handlers))) {}

RemoteServer::~RemoteServer() { Stop(); }

bool RemoteServer::Start(std::string* error) {
    beast::error_code ec;
#if QIV_TLS
    if (!impl_->options.tlsCertFile.empty()) {
        auto tls = std::make_unique<net::ssl::context>(net::ssl::context::tls_server);
        tls->set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                         net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 | net::ssl::context::no_tlsv1_1);
        tls->use_certificate_chain_file(impl_->options.tlsCertFile, ec);
        if (ec) {
            *error = "cannot use the certificate " + impl_->options.tlsCertFile + ": " + ec.message();
            return false;
        }
        tls->use_private_key_file(impl_->options.tlsKeyFile, net::ssl::context::pem, ec);
        if (ec) {
            *error = "cannot use the key " + impl_->options.tlsKeyFile + ": " + ec.message();
            return false;
        }
        impl_->tls = std::move(tls);
    }
#else
    if (!impl_->options.tlsCertFile.empty()) {
        *error = NoTlsText;
        return false;
    }
#endif
    const net::ip::address address = net::ip::make_address(impl_->options.address, ec);
    if (ec) {
        *error = "not an address: " + impl_->options.address;
        return false;
    }
    const tcp::endpoint endpoint(address, impl_->options.port);
    auto& acceptor = impl_->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    // Windows lets SO_REUSEADDR take over a port another program listens
    // on (that program would go on getting some of the connections), and
    // needs no option to listen again beside connections of an earlier
    // start that are closing: there a port in use fails the start.
#ifndef _WIN32
    if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
#endif
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        *error = "cannot listen on " + impl_->options.address + ":" + std::to_string(impl_->options.port) + ": " +
                 ListenErrorText(ec);
        return false;
    }
    impl_->port = acceptor.local_endpoint().port();
    impl_->Accept();
    impl_->thread = std::thread([this] { impl_->ioc.run(); });
    return true;
}

void RemoteServer::Stop(int graceMs) {
    if (!impl_->thread.joinable()) return;
    const auto grace = graceMs < 0 ? StopGrace : std::chrono::milliseconds(graceMs);
    net::post(impl_->ioc, [this, grace] {
        impl_->CloseAll();
        // Ends as soon as every live client has answered the close (a
        // program's Exit waits for it); whoever has not within the grace is
        // dropped.
        impl_->AwaitLeaving(std::make_shared<net::steady_timer>(impl_->ioc),
                            std::chrono::steady_clock::now() + grace);
    });
    impl_->thread.join();
}

uint16_t RemoteServer::Port() const { return impl_->port; }

bool RemoteServerSpeaksTls() { return QIV_TLS != 0; }

void RemoteServer::Publish(int channel, LiveKind kind, std::string message) {
    auto shared = std::make_shared<const std::string>(std::move(message));
    net::post(impl_->ioc, [this, channel, kind, shared] {
        // Copied first: a client that is not reading leaves the set.
        const std::vector<std::shared_ptr<LiveClient>> clients(impl_->live.begin(), impl_->live.end());
        for (const auto& s : clients)
            if (s->Channel() == channel) s->Send(kind, shared);
    });
}

int RemoteServer::ClientCount() const { return impl_->clients; }
