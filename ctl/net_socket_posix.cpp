// Sockets on POSIX.
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "ctl/net_socket.h"

namespace {

// A refused or unreachable address is a server that is not there; anything
// else is a failure of its own.
SerialResult ConnectResult(int e) {
    // ETIMEDOUT also counts as absent, which covers the connect timeout set below when poll
    // returns 0.
    return e == ECONNREFUSED || e == EHOSTUNREACH || e == ENETUNREACH || e == ETIMEDOUT ? SerialResult::NotFound
                                                                                         : SerialResult::Failed;
}

}  // namespace

SerialResult ConnectSocket(const std::string& host, const std::string& service, int timeoutMs, SocketHandle* out,
                           SerialError* error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    // AF_UNSPEC lets the name resolve to IPv4 and IPv6 addresses alike; each is tried in the order
    // returned.
    const int g = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (g != 0) {
        // getaddrinfo reports through its own codes, not errno, so its message goes into detail
        // and the system error stays 0.
        error->detail = gai_strerror(g);
        return SetSerialError(error, SerialResult::NotFound, 0, "getaddrinfo");
    }
    // This is the result when the list is empty; each failed address then replaces it, so the last
    // failure is the one reported.
    SerialResult result = SetSerialError(error, SerialResult::NotFound, ECONNREFUSED, "connect");
    for (addrinfo* a = list; a != nullptr; a = a->ai_next) {
        // Non-blocking from the start, so connect can be bounded by poll; close-on-exec keeps the
        // socket out of child processes.
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            result = SetSerialError(error, SerialResult::Failed, errno, "socket");
            continue;
        }
        int e = 0;
        if (connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            e = errno;
            // EINPROGRESS means the connect goes on in the background; writability within
            // timeoutMs ends it, and SO_ERROR gives its outcome, 0 for success. Each address gets
            // the full timeoutMs.
            if (e == EINPROGRESS) {
                pollfd p{fd, POLLOUT, 0};
                const int r = poll(&p, 1, timeoutMs);
                socklen_t size = sizeof e;
                if (r == 0) e = ETIMEDOUT;
                else if (r < 0) e = errno;
                else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &e, &size) != 0) e = errno;
            }
        }
        if (e != 0) {
            close(fd);
            result = SetSerialError(error, ConnectResult(e), e, "connect");
            continue;
        }
        const int on = 1;
        // Failures to set these options are ignored; the connection is kept either way.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
        *error = {};
        *out = fd;
        result = SerialResult::Ok;
        break;
    }
    freeaddrinfo(list);
    return result;
}

SerialResult WaitSocket(SocketHandle socket, bool forWrite, int timeoutMs, bool* ready, SerialError* error) {
    pollfd p{static_cast<int>(socket), static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    // A negative wait becomes 0, so poll never blocks without end; an interrupted poll returns Ok
    // with ready false.
    const int r = poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    *ready = r > 0;
    if (r < 0 && errno != EINTR) return SetSerialError(error, SerialResult::Failed, errno, "poll");
    return SerialResult::Ok;
}

SerialResult ReceiveSocket(SocketHandle socket, uint8_t* buffer, size_t capacity, size_t* got, bool* closed,
                           SerialError* error) {
    *got = 0;
    *closed = false;
    const ssize_t n = recv(static_cast<int>(socket), buffer, capacity, 0);
    if (n > 0) {
        *got = static_cast<size_t>(n);
#ifdef TCP_QUICKACK
        // A server that sends a frame in pieces without TCP_NODELAY (ser2net
        // by default) holds each piece until the previous one is
        // acknowledged; a delayed acknowledgement would hold the frame, and
        // our answer, for up to 40 ms. The kernel clears this flag on its
        // own, so it is set after every read.
        const int on = 1;
        setsockopt(static_cast<int>(socket), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#endif
        return SerialResult::Ok;
    }
    // recv returning 0 is an orderly close by the other side.
    if (n == 0) {
        *closed = true;
        return SerialResult::Ok;
    }
    // No data yet, or an interrupted call, gives Ok with nothing read, leaving the caller to wait
    // again.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return SerialResult::Ok;
    return SetSerialError(error, SerialResult::Failed, errno, "recv");
}

SerialResult SendSocket(SocketHandle socket, const uint8_t* bytes, size_t count, size_t* sent, SerialError* error) {
    *sent = 0;
    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a SIGPIPE
    // that would end the process.
    const ssize_t n = send(static_cast<int>(socket), bytes, count, MSG_NOSIGNAL);
    if (n >= 0) {
        *sent = static_cast<size_t>(n);
        return SerialResult::Ok;
    }
    // A full send buffer gives Ok with *sent 0; SendAll then waits for the socket to become
    // writable.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return SerialResult::Ok;
    return SetSerialError(error, SerialResult::Failed, errno, "send");
}

void CloseSocket(SocketHandle socket) {
    // NoSocket marks a port whose connection never opened, so closing it is skipped.
    if (socket != NoSocket) close(static_cast<int>(socket));
}
