// Sockets on Windows (Winsock 2).
#include <winsock2.h>
#include <ws2tcpip.h>
#include <mstcpip.h>

#include "ctl/net_socket.h"

namespace {

// Refusals, unreachable hosts or networks and timeouts become NotFound, so a caller can tell
// "nothing answers there" from any other failure, which is Failed.
SerialResult ConnectResult(int e) {
    return e == WSAECONNREFUSED || e == WSAEHOSTUNREACH || e == WSAENETUNREACH || e == WSAETIMEDOUT
               ? SerialResult::NotFound
               : SerialResult::Failed;
}

// Winsock is started once for the process and left running: the tool is
// short-lived and the system ends it with the process.
bool StartWinsock(SerialError* error) {
    // -1 means not yet tried; afterwards it holds WSAStartup's return, so a failed start is
    // reported again on each later call without trying again.
    static int started = -1;
    if (started < 0) {
        WSADATA data;
        started = WSAStartup(MAKEWORD(2, 2), &data);
    }
    if (started != 0) {
        SetSerialError(error, SerialResult::Failed, started, "WSAStartup");
        return false;
    }
    return true;
}

}  // namespace

// Resolves host and service, then tries each address in turn with a non-blocking connect bounded
// by timeoutMs; the first that connects is tuned and put in *out. When none connects, *error and
// the result hold the reason from the last address tried.
SerialResult ConnectSocket(const std::string& host, const std::string& service, int timeoutMs, SocketHandle* out,
                           SerialError* error) {
    if (!StartWinsock(error)) return error->result;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* list = nullptr;
    const int g = getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
    if (g != 0) return SetSerialError(error, SerialResult::NotFound, g, "getaddrinfo");
    // The result if the address list gives nothing to try: a refused connection, NotFound.
    SerialResult result = SetSerialError(error, SerialResult::NotFound, WSAECONNREFUSED, "connect");
    for (addrinfo* a = list; a != nullptr; a = a->ai_next) {
        SOCKET s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == INVALID_SOCKET) {
            result = SetSerialError(error, SerialResult::Failed, WSAGetLastError(), "socket");
            continue;
        }
        u_long nonBlocking = 1;
        // The socket stays non-blocking after the connect, so ReceiveSocket and SendSocket get
        // WSAEWOULDBLOCK instead of waiting.
        ioctlsocket(s, FIONBIO, &nonBlocking);
        int e = 0;
        if (connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0) {
            e = WSAGetLastError();
            if (e == WSAEWOULDBLOCK) {
                // Winsock reports a failed non-blocking connect in the exception set, not the
                // write set.
                fd_set writable, failed;
                FD_ZERO(&writable);
                FD_ZERO(&failed);
                FD_SET(s, &writable);
                FD_SET(s, &failed);
                // Splits the milliseconds for select: 2500 ms gives 2 s and 500000 microseconds.
                timeval t{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
                const int r = select(0, nullptr, &writable, &failed, &t);
                int size = sizeof e;
                e = 0;
                if (r == 0) e = WSAETIMEDOUT;
                else if (r < 0) e = WSAGetLastError();
                else if (FD_ISSET(s, &failed)) getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&e), &size);
                // A failure signalled without an error code still counts as refused, so this
                // address is given up.
                if (r > 0 && FD_ISSET(s, &failed) && e == 0) e = WSAECONNREFUSED;
            }
        }
        if (e != 0) {
            closesocket(s);
            // This socket is closed and the next address tried; result keeps this address's
            // reason.
            result = SetSerialError(error, ConnectResult(e), e, "connect");
            continue;
        }
        const BOOL on = TRUE;
        // TCP_NODELAY sends each small write at once; keep-alive lets a server that went away be
        // noticed on an idle line.
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
        setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&on), sizeof on);
        // Every segment acknowledged at once: a server that sends a frame in
        // pieces without TCP_NODELAY (ser2net by default) would otherwise
        // hold the rest, and our answer, for a delayed acknowledgement. Not
        // every system takes this; then the frames come a little later.
        DWORD everySegment = 1, unused = 0;
        WSAIoctl(s, SIO_TCP_SET_ACK_FREQUENCY, &everySegment, sizeof everySegment, nullptr, 0, &unused, nullptr,
                 nullptr);
        *error = {};
        *out = static_cast<SocketHandle>(s);
        // *error was cleared above because earlier addresses may have filled it before this one
        // connected.
        result = SerialResult::Ok;
        break;
    }
    // The address list is freed on every path once getaddrinfo has succeeded.
    freeaddrinfo(list);
    return result;
}

// Waits up to timeoutMs for the socket to be readable or, with forWrite, writable; a timeout is Ok
// with *ready false.
SerialResult WaitSocket(SocketHandle socket, bool forWrite, int timeoutMs, bool* ready, SerialError* error) {
    const SOCKET s = static_cast<SOCKET>(socket);
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    // A negative timeout becomes a check that returns at once.
    if (timeoutMs < 0) timeoutMs = 0;
    timeval t{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    const int r = forWrite ? select(0, nullptr, &set, nullptr, &t) : select(0, &set, nullptr, nullptr, &t);
    *ready = r > 0;
    if (r < 0) return SetSerialError(error, SerialResult::Failed, WSAGetLastError(), "select");
    return SerialResult::Ok;
}

// One recv call: a peer that closed is Ok with *closed set, and WSAEWOULDBLOCK or WSAEINTR is Ok
// with *got 0.
SerialResult ReceiveSocket(SocketHandle socket, uint8_t* buffer, size_t capacity, size_t* got, bool* closed,
                           SerialError* error) {
    *got = 0;
    *closed = false;
    const int n = recv(static_cast<SOCKET>(socket), reinterpret_cast<char*>(buffer), static_cast<int>(capacity), 0);
    if (n > 0) {
        *got = static_cast<size_t>(n);
        return SerialResult::Ok;
    }
    if (n == 0) {
        *closed = true;
        return SerialResult::Ok;
    }
    const int e = WSAGetLastError();
    if (e == WSAEWOULDBLOCK || e == WSAEINTR) return SerialResult::Ok;
    return SetSerialError(error, SerialResult::Failed, e, "recv");
}

// Sends what the socket takes now: *sent may be less than count, and a full send buffer is Ok with
// *sent 0, leaving the rest to the caller.
SerialResult SendSocket(SocketHandle socket, const uint8_t* bytes, size_t count, size_t* sent, SerialError* error) {
    *sent = 0;
    const int n = send(static_cast<SOCKET>(socket), reinterpret_cast<const char*>(bytes), static_cast<int>(count), 0);
    if (n >= 0) {
        *sent = static_cast<size_t>(n);
        return SerialResult::Ok;
    }
    const int e = WSAGetLastError();
    if (e == WSAEWOULDBLOCK || e == WSAEINTR) return SerialResult::Ok;
    return SetSerialError(error, SerialResult::Failed, e, "send");
}

void CloseSocket(SocketHandle socket) {
    // NoSocket is skipped, so closing a handle that was never opened does nothing.
    if (socket != NoSocket) closesocket(static_cast<SOCKET>(socket));
}
