// A busy stretch of the unit's frames drawn as the program draws them, and
// counted: the simulated unit (seeded, so every run gives the same frames)
// feeds the link core, and every redraw it asks for goes through the
// program's drawing pass (PanelSurface over the pixel canvas) onto a
// surface, and from there in rectangles onto a second image that stands for
// the window. Nothing here is timed: the figures are the same on every
// machine, and they say what the window program's cost under Wine follows.
// The whole paints compared with are the software canvas's (soft_canvas.h),
// drawn by other code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class ReplayScene {
    DualMono,         // the Dual Mono panel, its meters and readouts moving
    AnalyserLargest,  // 30 bands, big, 50 dB in 0.5 dB steps, Peak Hold, level meters
};

// One frame's drawing pass.
struct ReplayFrame {
    int32_t pieces = 0;            // canvas calls the control drawing made
    int64_t piecePixels = 0;       // pixels those calls cover
    int32_t surfaceCalls = 0;      // of them, the calls that reached the surface
    int32_t windowCopies = 0;      // rectangles copied to the window
    int64_t pixelsCopied = 0;      // their pixels
    int64_t pixelsChanged = 0;     // pixels of the window that the frame changed
};

struct ReplayResult {
    std::vector<ReplayFrame> frames;
    // Frames after which the window differed from a whole new paint of the
    // panel with the same values (only counted when asked to check).
    int32_t framesUnlikePaint = 0;
};

// Runs `frames` frames of the unit (after a few to come online and one
// paint) with the bitmaps of `artFolder`. With `checkPaint` the window is
// compared with a whole paint after every frame. False with the reason when
// the bitmaps cannot be read or the unit never reaches the panel.
bool ReplayPanel(ReplayScene scene, int frames, const std::string& artFolder, bool checkPaint,
                 ReplayResult* result, std::string* error);

// Sums over a run's frames.
ReplayFrame ReplayTotal(const std::vector<ReplayFrame>& frames);
