// The analyser panel's paint on Windows.
#pragma once

#include <windows.h>

// The analyser panel's paint: its layout, the window fitted to it, and its
// background.
void PaintAnalyserPanel(HWND window);
