// The serial link to the unit on Win32: one COM port, opened exclusively at
// 38400 baud 8N1 without flow control, overlapped I/O, and the
// PortEventThread that waits for received characters and tells the main
// window with WM_COMMNOTIFY. Ports are opened on threads of their own, and
// writes are handed to the port without waiting for them to leave it; all
// reads and writes (PortRead, PortWrite, the program's link seams) happen on
// the main window's thread, as do the calls below.
// The link tells the user nothing: each call returns what failed, with the
// system's error code, and the program decides what to show.
#pragma once

#include <windows.h>

#include <cstdint>

#include "link/port_result.h"

struct LinkState;

// Bounds of the waits on the main window's thread. An answer of 8 bytes
// leaves the port in about 2 ms, long before the next frame asks for one:
// the next answer waits for the one before only until WriteWaitLimitMs
// after it was started, and is not sent when it is still under way then
// (a stuck adapter costs the window no more than that, once).
inline constexpr DWORD WriteWaitLimitMs = 20;
inline constexpr DWORD IoWaitLimitMs = 250;
// How long Disconnect, and the user's open after a slow Disconnect, wait
// for an event thread to end.
inline constexpr DWORD ThreadStopLimitMs = 800;

// Opens `portName` ("COM2") on a thread of its own, `pauseMs` from now, so
// that a port that takes long to open or to fail (a Bluetooth port) never
// holds up the window: opens it, sets the line (38400 baud 8N1, no flow
// control), lets it settle and clears what came meanwhile. Then posts
// MSG_PORT_REOPENED to `window` with a ticket for the result (wParam) and
// `attempt` (lParam). When the window is gone, the thread closes the port
// itself. False when the thread could not be started.
bool StartBackgroundOpen(HWND window, const char* portName, uint32_t attempt, DWORD pauseMs);

// The result a MSG_PORT_REOPENED's ticket names: the opened port, or
// INVALID_HANDLE_VALUE and the step that failed. False, and `port` and
// `result` untouched, for a ticket that names no result (a message another
// process posted, or one claimed before): such a message is ignored.
bool TakeBackgroundOpenResult(WPARAM ticket, HANDLE& port, PortResult& result);

// Connects with a port a background open has opened: starts the event
// thread, which notifies `window`. A thread that cannot watch the port
// posts MSG_PORT_FAILURE to `window` (wParam the PortError, lParam the
// system's code) instead. The handle is the link's from here on, also when
// this fails.
PortResult ConnectOpened(LinkState& link, HWND window, HANDLE port);

// Stops the event thread and closes the port. Does nothing while the link
// is not enabled. A thread that has not ended within ThreadStopLimitMs keeps
// its port until it ends (ReleaseEndedPorts); a later connection, to the
// same port too, works as soon as it has.
void Disconnect();

// Before the user's open: event threads that outlived their Disconnect are
// given ThreadStopLimitMs once more each, so that a port they hold can be
// opened again.
void EndRetiringPorts();

// True when the current port's event thread has ended within `limitMs`: a
// Lost report is about this port, not an earlier one.
bool CurrentPortWatchEnded(DWORD limitMs);

// Set from ConnectOpened until Disconnect.
bool LinkIsEnabled();

// Reads what the port has waiting, at most `capacity` bytes, without
// waiting. Returns the number of bytes read (0 when none or on failure).
int PortRead(uint8_t* buffer, int capacity);

// Starts writing `count` bytes (at most HostFrameSize) and returns; the port
// sends them on its own. False when they were not written: no port, the
// write before still under way (see WriteWaitLimitMs), or a write that
// failed at once.
bool PortWrite(const uint8_t* bytes, int count);

// Closes the ports of event threads that outlived their Disconnect and have
// ended since, so that the port is free again for this program and others.
// Costs next to nothing; meant for a timer.
void ReleaseEndedPorts();
