// The mode refresh on the main window.
#pragma once

// Runs the portable mode refresh for MainUnit over the main window's menu,
// the analyser settings window, the repaint and the question; also on every
// timer tick while the link is down.
void RefreshModeState();

// Frame handling runs inside the event thread's sent WM_COMMNOTIFY: a
// refresh asked for meanwhile (by the drawing pass after a frame) that
// finds the function or the link state changed is posted as
// MSG_MODE_REFRESH instead, so that its question never opens while the
// event thread waits, and frames go on being read and answered while it is
// open. The scope marks the frame handling.
class FrameHandlingScope {
public:
    FrameHandlingScope();
    ~FrameHandlingScope();
    FrameHandlingScope(const FrameHandlingScope&) = delete;
    FrameHandlingScope& operator=(const FrameHandlingScope&) = delete;
};

// MSG_MODE_REFRESH: the refresh put off by frame handling.
void RunPostedModeRefresh();
