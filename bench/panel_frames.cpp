// The drawing cost that does not depend on the machine: a busy stretch of
// the simulated unit's frames drawn as the program draws them (the largest
// Analyser display with moving bands and meters, Dual Mono with moving
// meters), counted per frame. Prints the mean per frame and the whole run;
// with --frames also every frame.
//
//   panel_frames [--frames] [ART_DIR [FRAMES]]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/render/panel_replay.h"

namespace {

constexpr int DefaultFrames = 600;

void Print(const char* name, const ReplayResult& run, bool everyFrame) {
    if (everyFrame) {
        std::printf("%s\nframe  pieces  piece px  surface calls  window copies  px copied  px changed\n", name);
        for (size_t i = 0; i < run.frames.size(); ++i) {
            const ReplayFrame& f = run.frames[i];
            std::printf("%5zu  %6d  %8lld  %13d  %13d  %9lld  %10lld\n", i + 1, f.pieces,
                        static_cast<long long>(f.piecePixels), f.surfaceCalls, f.windowCopies,
                        static_cast<long long>(f.pixelsCopied), static_cast<long long>(f.pixelsChanged));
        }
    }
    const ReplayFrame t = ReplayTotal(run.frames);
    const double n = static_cast<double>(run.frames.size());
    std::printf("%s, %zu frames, per frame:\n", name, run.frames.size());
    std::printf("  drawing calls %.1f (%.0f px), of them on the surface %.1f\n", t.pieces / n, t.piecePixels / n,
                t.surfaceCalls / n);
    std::printf("  window copies %.1f, pixels copied %.0f, pixels changed %.0f: copied/changed %.3f\n",
                t.windowCopies / n, t.pixelsCopied / n, t.pixelsChanged / n,
                t.pixelsChanged > 0 ? static_cast<double>(t.pixelsCopied) / static_cast<double>(t.pixelsChanged)
                                    : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    bool everyFrame = false;
    int arg = 1;
    if (arg < argc && std::strcmp(argv[arg], "--frames") == 0) {
        everyFrame = true;
        ++arg;
    }
    const std::string art = arg < argc ? argv[arg++] : QIV_ART_DIR;
    const int frames = arg < argc ? std::atoi(argv[arg]) : DefaultFrames;
    if (frames <= 0) {
        std::fprintf(stderr, "usage: panel_frames [--frames] [ART_DIR [FRAMES]]\n");
        return 2;
    }
    const struct {
        ReplayScene scene;
        const char* name;
    } scenes[] = {{ReplayScene::AnalyserLargest, "Analyser, largest display"},
                  {ReplayScene::DualMono, "Dual Mono"}};
    for (const auto& s : scenes) {
        ReplayResult run;
        std::string error;
        if (!ReplayPanel(s.scene, frames, art, false, &run, &error)) {
            std::fprintf(stderr, "%s: %s\n", s.name, error.c_str());
            return 1;
        }
        Print(s.name, run, everyFrame);
    }
    return 0;
}
