// The analyser panel's paint on Windows.
#pragma once

#include <windows.h>

struct AnalyserPlaces;
struct ParamTables;

// The analyser panel's paint: its layout, the window fitted to it, and its
// background.
void PaintAnalyserPanel(const ParamTables& tables, AnalyserPlaces& places, HWND window);
