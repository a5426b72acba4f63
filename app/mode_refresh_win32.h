// The mode refresh on the main window.
#pragma once

// Runs the portable mode refresh for MainUnit over the main window's menu,
// the analyser settings window, the repaint and the question; also on every
// timer tick while the link is down.
void RefreshModeState();
