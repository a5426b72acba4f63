// The few socket calls a network port needs, one set for POSIX and one for
// Winsock. Every call returns a SerialResult with the system's error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ctl/serial_port.h"

using SocketHandle = intptr_t;
inline constexpr SocketHandle NoSocket = -1;

// Resolves HOST and SERVICE and connects to the first address that answers
// within `timeoutMs`. The socket is non-blocking, with TCP_NODELAY set:
// an answer of 8 bytes must not wait for more.
SerialResult ConnectSocket(const std::string& host, const std::string& service, int timeoutMs, SocketHandle* socket,
                           SerialError* error);
// Waits at most `timeoutMs` until the socket can be read (or written).
SerialResult WaitSocket(SocketHandle socket, bool forWrite, int timeoutMs, bool* ready, SerialError* error);
// Reads what is there; `*closed` when the other side ended the connection.
SerialResult ReceiveSocket(SocketHandle socket, uint8_t* buffer, size_t capacity, size_t* got, bool* closed,
                           SerialError* error);
// Sends what the socket takes now (`*sent` may be less than `count`).
SerialResult SendSocket(SocketHandle socket, const uint8_t* bytes, size_t count, size_t* sent, SerialError* error);
void CloseSocket(SocketHandle socket);
