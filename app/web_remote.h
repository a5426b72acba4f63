// The web remote served by the window program itself: the server that
// `qiv72ctl serve` runs (remote/unit_server.h), on a thread of its own,
// over the program's one unit session, which stays on the user-interface
// thread. A client's request reaches the main window as MSG_REMOTE_TASK and
// runs there, through the user-change rule and into the undo history as a
// panel edit does; after every handled frame the main window tells the
// server what changed. Off unless QEN72.INI says WebRemote=1.
#pragma once

#include <windows.h>

// Starts serving when the settings have the web remote on (at start-up,
// once the main window exists); a failure is kept for the dialog to show.
void StartWebRemote(HWND window);
// Closes every client's connection and ends the server's thread (Exit, a
// logoff): before the link goes.
void StopWebRemote();
// The main window's thread: after every frame it handled (`frame`), on
// MSG_REMOTE_TASK and on the supervision timer. Shows at once what a
// client changed.
void PollWebRemote(bool frame);
// Clients connected now (0 while not serving).
int WebRemoteClients();
// The web remote is on but does not serve (its TCP port taken, its
// address not this computer's): the title says so while it lasts, and the
// supervision timer tries again every few seconds (RetryWebRemote).
bool WebRemoteFailing();
inline constexpr char WebRemoteFailingTitle[] = " - web remote not serving";
void RetryWebRemote();
// The user chose another COM port: the unit's list names it.
void WebRemotePortChanged();

// Options > Web Remote...
void ShowWebRemoteDialog(HWND owner);
