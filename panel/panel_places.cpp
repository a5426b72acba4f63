// The fixed placement of the panels: the rectangles of the firmware's
// records in client pixels of the panel that shows them, and the other
// fields from the records' description.
#include "panel/panel_places.h"

#include "model/param_data.h"

namespace {

struct PlaceRect {
    int32_t x, y, width, height;
};

const PlaceRect DualMonoRects[DualMonoCount] = {
    {20, 45, 50, 10},  // 0 Input Select Left
    {20, 60, 50, 10},  // 1 Phase Invert Left
    {20, 110, 50, 10},  // 2 Input Select Right
    {20, 125, 50, 10},  // 3 Phase Invert Right
    {20, 160, 50, 10},  // 4 M/S Processing
    {90, 10, 50, 10},  // 5 Low Cut On/Off
    {90, 45, 50, 10},  // 6 Low Cut Frequency Left
    {90, 110, 50, 10},  // 7 Low Cut Frequency Right
    {240, 10, 80, 10},  // 8 Expander On/Off
    {270, 30, 50, 10},  // 9 Expander Threshold Left
    {270, 45, 50, 10},  // 10 Expander Ratio Left
    {270, 60, 50, 10},  // 11 Expander Release Left
    {270, 75, 50, 10},  // 12 Expander Cur. Damping
    {270, 95, 50, 10},  // 13 Expander Threshold Right
    {270, 110, 50, 10},  // 14 Expander Ratio Right
    {270, 125, 50, 10},  // 15 Expander Release Right
    {270, 140, 50, 10},  // 16 Expander Cur. Damping
    {260, 160, 20, 10},  // 17 Expander Link L/R
    {322, 160, 20, 10},  // 18 Expander Attack Slow
    {330, 30, 10, 55},  // 19 Expander Meter Left
    {330, 95, 10, 55},  // 20 Expander Meter Right
    {490, 10, 50, 10},  // 21 NLC On/Off
    {490, 45, 50, 10},  // 22 NLC Gain Left
    {490, 110, 50, 10},  // 23 NLC Gain Right
    {160, 10, 60, 10},  // 24 Delay On/Off
    {160, 45, 60, 10},  // 25 Delay Time Left
    {160, 110, 60, 10},  // 26 Delay Time Right
    {195, 60, 25, 10},  // 27 Look Ahead EXP Left
    {195, 75, 25, 10},  // 28 Look Ahead ALC Left
    {195, 125, 25, 10},  // 29 Look Ahead EXP Right
    {195, 140, 25, 10},  // 30 Look Ahead ALC Right
    {360, 10, 90, 10},  // 31 De-esser On/Off
    {393, 30, 57, 10},  // 32 De-esser Frequency Left
    {393, 45, 57, 10},  // 33 De-esser Q Left
    {393, 60, 57, 10},  // 34 De-esser Ratio Left
    {393, 75, 57, 10},  // 35 De-esser Gain Reduction
    {393, 95, 57, 10},  // 36 De-esser Frequency Right
    {393, 110, 57, 10},  // 37 De-esser Q Right
    {393, 125, 57, 10},  // 38 De-esser Ratio Right
    {393, 140, 57, 10},  // 39 De-esser Gain Reduction
    {410, 160, 20, 10},  // 40 De-esser Key Listen
    {460, 30, 10, 55},  // 41 De-esser Meter Left
    {460, 95, 10, 55},  // 42 De-esser Meter Right
    {560, 10, 80, 10},  // 43 ALC On/Off
    {590, 30, 50, 10},  // 44 ALC Maximum Gain Left
    {590, 45, 50, 10},  // 45 ALC Headroom Left
    {590, 60, 50, 10},  // 46 ALC Rise Time Left
    {590, 75, 50, 10},  // 47 ALC Cur. Amplif. Left
    {590, 95, 50, 10},  // 48 ALC Maximum Gain Right
    {590, 110, 50, 10},  // 49 ALC Headroom Right
    {590, 125, 50, 10},  // 50 ALC Rise Time Right
    {590, 140, 50, 10},  // 51 ALC Cur. Amplif. Right
    {590, 160, 20, 10},  // 52 ALC Link L/R
    {650, 30, 10, 55},  // 53 ALC Meter Left
    {650, 95, 10, 55},  // 54 ALC Meter Right
    {50, 230, 50, 10},  // 55 Meter Input/Output
    {160, 230, 50, 10},  // 56 Level Meter Peak Hold
    {260, 230, 60, 10},  // 57 Level Meter Release
    {120, 185, 432, 10},  // 58 Level Meter Left
    {120, 200, 432, 10},  // 59 Level Meter Right
    {120, 185, 432, 10},  // 60 Level Meter Left
    {120, 200, 432, 10},  // 61 Level Meter Right
    {600, 185, 10, 55},  // 62 Correlation Meter
    {50, 185, 50, 10},  // 63 Peak Hold Left
    {50, 200, 50, 10},  // 64 Peak Hold Right
    {760, 30, 20, 10},  // 65 Full Bypass
    {710, 45, 70, 10},  // 66 Sample Rate
    {680, 110, 100, 10},  // 67 Channel Status
    {710, 60, 70, 10},  // 68 Audio Wordlength
    {710, 75, 70, 10},  // 69 Dither
    {760, 125, 20, 10},  // 70 Word Clock Out Enable
};

const PlaceRect StereoRects[StereoCount] = {
    {20, 45, 50, 10},  // 0 Input Select Left
    {20, 60, 50, 10},  // 1 Phase Invert Left
    {20, 95, 50, 10},  // 2 Input Select Right
    {20, 110, 50, 10},  // 3 Phase Invert Right
    {20, 140, 50, 10},  // 4 M/S Processing
    {90, 10, 50, 10},  // 5 Low Cut On/Off
    {90, 45, 50, 10},  // 6 Low Cut Frequency
    {240, 10, 80, 10},  // 7 Expander On/Off
    {270, 30, 50, 10},  // 8 Expander Threshold
    {270, 45, 50, 10},  // 9 Expander Ratio
    {270, 60, 50, 10},  // 10 Expander Relaese
    {270, 75, 50, 10},  // 11 Expander Cur. Damping
    {270, 95, 50, 10},  // 12 Expander Cur. Damping
    {292, 125, 20, 10},  // 13 Expander Attack Slow
    {292, 110, 20, 10},  // 14 Expander Link L/R
    {330, 30, 10, 55},  // 15 Expander Meter Left
    {330, 95, 10, 55},  // 16 Expander Meter Right
    {490, 10, 50, 10},  // 17 NLC On/Off
    {490, 45, 50, 10},  // 18 NLC Gain
    {160, 10, 60, 10},  // 19 Delay On/Off
    {160, 45, 60, 10},  // 20 Delay Time Left
    {160, 110, 60, 10},  // 21 Delay Time Right
    {195, 60, 25, 10},  // 22 Look Ahead EXP Left
    {195, 75, 25, 10},  // 23 Look Ahead ALC Left
    {195, 125, 25, 10},  // 24 Look Ahead EXP Right
    {195, 140, 25, 10},  // 25 Look Ahead ALC Right
    {360, 10, 90, 10},  // 26 De-esser On/Off
    {393, 30, 57, 10},  // 27 De-esser Frequency
    {393, 45, 57, 10},  // 28 De-esser Q
    {393, 60, 57, 10},  // 29 De-esser Ratio
    {393, 75, 57, 10},  // 30 De-esser Gain Reduction
    {393, 95, 57, 10},  // 31 De-esser Gain Reduction
    {410, 140, 20, 10},  // 32 De-esser Key Listen
    {460, 30, 10, 55},  // 33 De-esser Meter Left
    {460, 95, 10, 55},  // 34 De-esser Meter Right
    {560, 10, 80, 10},  // 35 ALC On/Off
    {590, 30, 50, 10},  // 36 ALC Maximum Gain
    {590, 45, 50, 10},  // 37 ALC Headroom
    {590, 60, 50, 10},  // 38 ALC Rise Time
    {590, 75, 50, 10},  // 39 ALC Cur. Amplif.
    {650, 30, 10, 55},  // 40 ALC Meter
    {50, 213, 50, 10},  // 41 Meter Input/Output
    {160, 213, 50, 10},  // 42 Level Meter Peak Hold
    {260, 213, 60, 10},  // 43 Level Meter Release
    {120, 168, 432, 10},  // 44 Level Meter Left
    {120, 183, 432, 10},  // 45 Level Meter Right
    {120, 168, 432, 10},  // 46 Level Meter Left
    {120, 183, 432, 10},  // 47 Level Meter Right
    {600, 168, 10, 55},  // 48 Correlation Meter
    {50, 168, 50, 10},  // 49 Peak Hold Left
    {50, 183, 50, 10},  // 50 Peak Hold Right
    {760, 30, 20, 10},  // 51 Full Bypass
    {710, 45, 70, 10},  // 52 Sample Rate
    {680, 110, 100, 10},  // 53 Channel Status
    {710, 60, 70, 10},  // 54 Audio Wordlength
    {710, 75, 70, 10},  // 55 Dither
    {760, 125, 20, 10},  // 56 Word Clock Out Enable
};

const PlaceRect AnalyserRects[AnalyserCount] = {
    {20, 45, 50, 10},  // 0 Input Select Left
    {20, 60, 50, 10},  // 1 Phase Invert Left
    {20, 90, 50, 10},  // 2 Input Select Right
    {20, 105, 50, 10},  // 3 Phase Invert Right
    {20, 120, 50, 10},  // 4 M/S Processing
    {120, 30, 80, 10},  // 5 Analyser Type Select
    {130, 45, 70, 10},  // 6 Analyser Input Select
    {130, 60, 70, 10},  // 7 Analyser Rise Time
    {130, 75, 70, 10},  // 8 Analyser Release Time
    {130, 90, 70, 10},  // 9 Analyser Peak Hold
    {150, 105, 20, 10},  // 10 Analyser Instant Hold
    {174, 105, 26, 10},  // 11 Analyser Hold Reset
    {240, 30, 60, 10},  // 12 Analyser Range Select
    {240, 45, 60, 10},  // 13 Analyser Top Level
    {240, 60, 60, 10},  // 14 Analyser Mode Select
    {240, 75, 60, 10},  // 15 Analyser Size
    {240, 90, 60, 10},  // 16 Analyser Resolution
    {240, 105, 20, 10},  // 17 Analyser Freeze
    {360, 30, 20, 10},  // 18 Level Meter Display
    {320, 60, 60, 10},  // 19 Meter Input/Output
    {320, 90, 60, 10},  // 20 Level Meter Peak Hold
    {320, 120, 60, 10},  // 21 Level Meter Release
    {480, 30, 20, 10},  // 22 Full Bypass
    {430, 45, 70, 10},  // 23 Sample Rate
    {430, 60, 70, 10},  // 24 Audio Wordlength
    {430, 75, 70, 10},  // 25 Dither
    {400, 105, 100, 10},  // 26 Channel Status
    {480, 120, 20, 10},  // 27 Word Clock Out Enable
};

const PlaceRect DisplayStaticRects[AnalyserDisplayStaticCount] = {
    {2, 35, 20, 123},  // 0 Analyser Scale left
    {3, 35, 20, 123},  // 1 Level Meter Scale
    {30, 140, 112, 10},  // 2 Analyser Legend 1
    {44, 150, 112, 10},  // 3 Analyser Legend 2
    {30, 140, 112, 10},  // 4 Meter Legend 1
    {30, 140, 112, 10},  // 5 Meter Legend 2
    {30, 140, 20, 10},  // 6 Meter Legend 3
};

struct Places {
    ParamPlace dualMono[DualMonoCount];
    ParamPlace stereo[StereoCount];
    ParamPlace analyser[AnalyserCount];
    ParamPlace display[AnalyserDisplayCount];
};

void Fill(ParamPlace* places, const ParamDesc* records, const PlaceRect* rects, int count, int rectCount) {
    for (int i = 0; i < count; ++i) {
        const ParamDesc& r = records[i];
        const PlaceRect at = i < rectCount ? rects[i] : PlaceRect{0, 0, 0, 0};
        places[i] = {r.kind, r.bitmap, r.min, r.max, r.step, r.labels, at.x, at.y, at.width, at.height, false};
    }
}

Places MakePlaces() {
    const ParamTables& start = StartTables();
    Places p;
    Fill(p.dualMono, start.dualMono, DualMonoRects, DualMonoCount, DualMonoCount);
    Fill(p.stereo, start.stereo, StereoRects, StereoCount, StereoCount);
    Fill(p.analyser, start.analyser, AnalyserRects, AnalyserCount, AnalyserCount);
    Fill(p.display, start.display, DisplayStaticRects, AnalyserDisplayCount, AnalyserDisplayStaticCount);
    return p;
}

const Places& AllPlaces() {
    static const Places places = MakePlaces();
    return places;
}

}  // namespace

const ParamPlace* FixedPlaces(int table) {
    switch (table) {
        case TableDualMono: return AllPlaces().dualMono;
        case TableStereo: return AllPlaces().stereo;
        case TableAnalyser: return AllPlaces().analyser;
        case TableAnalyserDisplay: return AllPlaces().display;
        default: return nullptr;
    }
}

AnalyserPlaces StartAnalyserPlaces() {
    AnalyserPlaces places;
    const ParamPlace* start = FixedPlaces(TableAnalyserDisplay);
    for (int i = 0; i < AnalyserDisplayCount; ++i) places.at[i] = start[i];
    return places;
}
