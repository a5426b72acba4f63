// The analyser panel's paint on Windows.
#pragma once

#include <windows.h>

struct ParamTables;

// The analyser panel's paint: its layout, the window fitted to it, and its
// background.
void PaintAnalyserPanel(ParamTables& tables, HWND window);
