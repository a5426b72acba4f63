// The four parameter tables and their label lists, as the unit's firmware
// numbers them, as the program starts with them. Where the panels show them
// is the panels' business (panel/panel_places.cpp).
#include "model/param_data.h"

#include "model/param_tables.h"

using K = ControlKind;

// Three labels for indexes 0 to 2; every Choice record naming this list has 2.0 in its seventh
// field, one less than the count, and all three main tables share it.
const SelectionList InputSelectLabels = {3, {"Line  ", "Mic   ", "MicPh "}};
// Eight labels, matched by 7.0 in the Sample Rate records' seventh field; their fifth field, 1.0,
// indexes "44.1 kHz ". The word-clock entries sit at indexes 3 and 7, not in rate order.
const SelectionList SampleRateLabels = {8, {"32.0 kHz ", "44.1 kHz ", "48.0 kHz ", "WCK<64kHz ", "64.0 kHz ", "88.2 kHz ", "96.0 kHz ", "WCK>48kHz "}};
// Three labels for the CyclicChoice Channel Status records of all three main tables; the two
// consumer labels have no trailing blank, unlike the first.
const SelectionList ChannelStatusLabels = {3, {"Professional ", "Cons. w/o Copyr.", "Cons. w. Copyr."}};
// Four labels; the Audio Wordlength records run 0.0 to 3.0, and their fifth field, 3.0, indexes
// "24 Bit ".
const SelectionList WordlengthLabels = {4, {"8 Bit ", "16 Bit ", "20 Bit ", "24 Bit "}};
// Three labels; the Dither records' fifth field, 0.0, indexes "off ".
const SelectionList DitherLabels = {3, {"off ", "0.5 LSB ", "1.0 LSB "}};
// Two labels for Meter Input/Output, a CyclicChoice running 0.0 to 1.0 whose fifth field, 1.0,
// indexes "Output " in every main table.
const SelectionList MeterSourceLabels = {2, {"Input ", "Output "}};
// Labels for Indicator records rather than choices: index 0 is " off", index 1 " on ", each four
// characters with the blank on opposite sides.
const SelectionList LookAheadExpLabels = {2, {" off", " on "}};
// The same text as the EXP list but a separate object, so changing one leaves the other as it is;
// each Look Ahead record names one of the two.
const SelectionList LookAheadAlcLabels = {2, {" off", " on "}};
// Four labels for Analyser Input Select, a CyclicChoice whose range 0.0 to 3.0 covers indexes 0 to
// 3.
const SelectionList AnalyserInputLabels = {4, {"left ", "right ", "left+right ", "left-right "}};
// Two types per band count: indexes 0–1 are 10 bands, 2–3 are 15, 4–5 are 20 and 6–7 are 30,
// matching the band legend pairs below with 5+5, 8+7, 10+10 and 15+15 names.
const SelectionList AnalyserTypeLabels = {8, {"10-Band Q=1.4", "10-Band Q=2.5", "15-Band Q=1.4", "15-Band Q=3 ", "20-Band Q=3 ", "20-Band Q=5 ", "30-Band Q=3 ", "30-Band Q=5 "}};
// Two labels; Analyser Range Select runs 0.0 to 1.0 and its fifth field, 0.0, indexes "30 dB ".
const SelectionList AnalyserRangeLabels = {2, {"30 dB ", "50 dB "}};
// Eight levels in 10 dB steps, -70 dB at index 0 to 0 dB at index 7; Analyser Top Level's fifth
// field, 2.0, indexes "-50 dB ".
const SelectionList AnalyserTopLevelLabels = {8, {"-70 dB", "-60 dB", "-50 dB ", "-40 dB ", "-30 dB ", "-20 dB ", "-10 dB ", "0 dB "}};
// Three labels; Analyser Mode Select's fifth field is its top index, 2.0, "Peak Hold", the one
// entry here without a padding blank.
const SelectionList AnalyserModeLabels = {3, {"Point ", "Bar ", "Peak Hold"}};
// Three labels doubling from 0.5 dB; Analyser Resolution's fifth field, 1.0, indexes "1.0 dB ".
const SelectionList AnalyserResolutionLabels = {3, {"0.5 dB ", "1.0 dB ", "2.0 dB "}};
// Three labels; Analyser Size's fifth field, 0.0, indexes "small ".
const SelectionList AnalyserSizeLabels = {3, {"small ", "medium ", "big "}};
// The 10-band names are split over two lists taking turns: A holds bands 1, 3, 5, 7 and 9 (31.5 to
// 8k), B bands 2, 4, 6, 8 and 10, so 5 + 5 give ten names.
const SelectionList BandLegend10A = {5, {"31.5", "125", "500", "2k", "8k"}};
// Each B name is an octave above the A name before it: 31.5 then 63, 125 then 250, up to 8k then
// 16k.
const SelectionList BandLegend10B = {5, {"63", "250", "1k", "4k", "16k"}};
// 15-band names, 8 in A and 7 in B; merged in turns they run 25, 40, 63, 100, 160 to 16k, the same
// fifteen names as BandLegend30A.
const SelectionList BandLegend15A = {8, {"25", "63", "160", "400", "1k", "2k5", "6k3", "16k"}};
// B holds the seven even-numbered names, 40 to 10k; names such as "1k6" write the kilo sign in
// place of the decimal point.
const SelectionList BandLegend15B = {7, {"40", "100", "250", "630", "1k6", "4k", "10k"}};
// 20-band names, ten in each list: A is the octave series 31.5 to 16k, the same ten names as both
// 10-band lists together.
const SelectionList BandLegend20A = {10, {"31.5", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k"}};
// Each B name lies between the A name before it and the next: 44 between 31.5 and 63, up to 20k
// after 16k.
const SelectionList BandLegend20B = {10, {"44", "88", "175", "350", "700", "1k4", "2k8", "5k6", "11k3", "20k"}};
// 30-band names, fifteen in each list taking turns: A runs 25 to 16k, B 31.5 to 20k, merged 25,
// 31.5, 40, 50, 63 and on.
const SelectionList BandLegend30A = {15, {"25", "40", "63", "100", "160", "250", "400", "630", "1k", "1k6", "2k5", "4k", "6k3", "10k", "16k"}};
// Names such as "1k25", "3k15" and "12k5" use the same kilo-sign notation as the other band lists.
const SelectionList BandLegend30B = {15, {"31.5", "50", "80", "125", "200", "315", "500", "800", "1k25", "2k", "3k15", "5k", "8k", "12k5", "20k"}};
// Three names, the first and third the same text; record 4 of AnalyserDisplayData names this list
// with 2.0 in its seventh field.
const SelectionList MeterLegendModes = {3, {"RMS", "Peak", "RMS"}};
// Two names for record 5 of AnalyserDisplayData, whose seventh field is 1.0, one less than the
// count.
const SelectionList MeterLegendChannels = {2, {"Left", "Right"}};
// A one-name list; record 6 of AnalyserDisplayData names it with 0.0 in its seventh field, one
// less than the count as in every legend record.
const SelectionList MeterLegendOver = {1, {"OVR"}};

// Seventy-one records at positions 0 to 70. The first field also covers 0 to 70, each number once,
// but not in position order: position 18 holds 66 and positions 19 and 20 hold 46 and 47, so a
// first-field number is not an array index. Records sharing a last field stand together, with the
// 252 run between the 244 and 245 runs; left and right settings come in pairs.
const ParamDesc DualMonoData[DualMonoCount] = {
    {0, "Input Select Left", K::Choice, 1, 0.0, 0.0, 2.0, 1.0, 0, "", 0, &InputSelectLabels, 240},  // 0
    {1, "Phase Invert Left", K::Toggle, 5, 0.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 240},  // 1
    {2, "Input Select Right", K::Choice, 1, 0.0, 0.0, 2.0, 1.0, 0, "", 0, &InputSelectLabels, 240},  // 2
    {3, "Phase Invert Right", K::Toggle, 5, 0.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 240},  // 3
    {4, "M/S Processing", K::Toggle, 5, 0.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 240},  // 4
    {5, "Low Cut On/Off", K::Toggle, 5, 1.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 241},  // 5
    {6, "Low Cut Frequency Left", K::Numeric, 1, 50.0, 2.0, 250.0, 1.0, 0, "Hz", 0, nullptr, 241},  // 6
    {7, "Low Cut Frequency Right", K::Numeric, 1, 50.0, 2.0, 250.0, 1.0, 0, "Hz", 0, nullptr, 241},  // 7
    {8, "Expander On/Off", K::Toggle, 5, 1.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 242},  // 8
    {9, "Expander Threshold Left", K::Numeric, 1, -50.0, -110.0, -30.0, 1.0, 0, "dB", 0, nullptr, 242},  // 9
    {10, "Expander Ratio Left", K::Numeric, 1, 2.0, 1.2, 5.0, 0.1, 1, "", 0, nullptr, 242},  // 10
    {11, "Expander Release Left", K::Numeric, 1, 5.0, 0.1, 25.5, 0.1, 1, "s", 0, nullptr, 242},  // 11
    {12, "Expander Cur. Damping", K::Readout, 7, -50.0, -120.0, 0.0, 0.0, 0, "dB", 0, nullptr, 242},  // 12
    {13, "Expander Threshold Right", K::Numeric, 1, -50.0, -110.0, -30.0, 1.0, 0, "dB", 0, nullptr, 242},  // 13
    {14, "Expander Ratio Right", K::Numeric, 1, 2.0, 1.2, 5.0, 0.1, 1, "", 0, nullptr, 242},  // 14
    {15, "Expander Release Right", K::Numeric, 1, 5.0, 0.1, 25.5, 0.1, 1, "s", 0, nullptr, 242},  // 15
    {16, "Expander Cur. Damping", K::Readout, 7, -50.0, -120.0, 0.0, 0.0, 0, "dB", 0, nullptr, 242},  // 16
    {17, "Expander Link L/R", K::Toggle, 5, 0.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 242},  // 17
    {66, "Expander Attack Slow", K::Toggle, 5, 0.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 242},  // 18
    {46, "Expander Meter Left", K::ReductionMeter, 3, 0.0, -50.0, 0.0, 3.0, 0, "", 0, nullptr, 242},  // 19
    {47, "Expander Meter Right", K::ReductionMeter, 3, 0.0, -50.0, 0.0, 3.0, 0, "", 0, nullptr, 242},  // 20
    {18, "NLC On/Off", K::Toggle, 5, 1.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 243},  // 21
    {19, "NLC Gain Left", K::Numeric, 1, 1.0, 1.0, 5.0, 1.0, 0, "dB", 0, nullptr, 243},  // 22
    {20, "NLC Gain Right", K::Numeric, 1, 1.0, 1.0, 5.0, 1.0, 0, "dB", 0, nullptr, 243},  // 23
    {21, "Delay On/Off", K::Toggle, 5, 1.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 244},  // 24
    {22, "Delay Time Left", K::Numeric, 1, 0.0, 0.0, 170.0, 0.1, 1, "ms", 0, nullptr, 244},  // 25
    {23, "Delay Time Right", K::Numeric, 1, 0.0, 0.0, 170.0, 0.1, 1, "ms", 0, nullptr, 244},  // 26
    {67, "Look Ahead EXP Left", K::Indicator, 7, 0.0, 0.0, 1.0, 1.0, 0, "", 0, &LookAheadExpLabels, 252},  // 27
    {68, "Look Ahead ALC Left", K::Indicator, 7, 0.0, 0.0, 1.0, 1.0, 0, "", 0, &LookAheadAlcLabels, 252},  // 28
    {69, "Look Ahead EXP Right", K::Indicator, 7, 0.0, 0.0, 1.0, 1.0, 0, "", 0, &LookAheadExpLabels, 252},  // 29
    {70, "Look Ahead ALC Right", K::Indicator, 7, 0.0, 0.0, 1.0, 1.0, 0, "", 0, &LookAheadAlcLabels, 252},  // 30
    {24, "De-esser On/Off", K::Toggle, 5, 1.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 245},  // 31
    {25, "De-esser Frequency Left", K::Numeric, 1, 4.0, 0.7, 20.0, 0.1, 1, "kHz", 0, nullptr, 245},  // 32
    {26, "De-esser Q Left", K::Numeric, 1, 1.0, 0.2, 10.0, 0.1, 1, "", 0, nullptr, 245},  // 33
    {27, "De-esser Ratio Left", K::Numeric, 1, -20.0, -50.0, 0.0, 1.0, 0, "dB", 0, nullptr, 245},  // 34
    {28, "De-esser Gain Reduction", K::Readout, 7, -50.0, -120.0, 0.0, 0.0, 0, "dB", 0, nullptr, 245},  // 35
    {29, "De-esser Frequency Right", K::Numeric, 1, 4.0, 0.7, 20.0, 0.1, 1, "kHz", 0, nullptr, 245},  // 36
    {30, "De-esser Q Right", K::Numeric, 1, 1.0, 0.2, 10.0, 0.1, 1, "", 0, nullptr, 245},  // 37
    {31, "De-esser Ratio Right", K::Numeric, 1, -20.0, -50.0, 0.0, 1.0, 0, "dB", 0, nullptr, 245},  // 38
    {32, "De-esser Gain Reduction", K::Readout, 7, -50.0, -120.0, 0.0, 0.0, 0, "dB", 0, nullptr, 245},  // 39
    {33, "De-esser Key Listen", K::Toggle, 2, 0.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 245},  // 40
    {44, "De-esser Meter Left", K::ReductionMeter, 3, 0.0, -50.0, 0.0, 3.0, 0, "", 0, nullptr, 245},  // 41
    {45, "De-esser Meter Right", K::ReductionMeter, 3, 0.0, -50.0, 0.0, 3.0, 0, "", 0, nullptr, 245},  // 42
    {34, "ALC On/Off", K::Toggle, 5, 1.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 246},  // 43
    {35, "ALC Maximum Gain Left", K::Numeric, 1, 10.0, 0.0, 24.0, 1.0, 0, "dB", 0, nullptr, 246},  // 44
    {62, "ALC Headroom Left", K::Numeric, 1, 6.0, 1.0, 12.0, 1.0, 0, "dB", 0, nullptr, 246},  // 45
    {36, "ALC Rise Time Left", K::Numeric, 1, 20.0, 0.1, 25.5, 0.1, 1, "s", 0, nullptr, 246},  // 46
    {37, "ALC Cur. Amplif. Left", K::Readout, 7, 0.0, 0.0, 24.0, 0.0, 0, "dB", 0, nullptr, 246},  // 47
    {38, "ALC Maximum Gain Right", K::Numeric, 1, 10.0, 0.0, 24.0, 1.0, 0, "dB", 0, nullptr, 246},  // 48
    {63, "ALC Headroom Right", K::Numeric, 1, 6.0, 1.0, 12.0, 1.0, 0, "dB", 0, nullptr, 246},  // 49
    {39, "ALC Rise Time Right", K::Numeric, 1, 20.0, 0.1, 25.5, 0.1, 1, "s", 0, nullptr, 246},  // 50
    {40, "ALC Cur. Amplif. Right", K::Readout, 7, 0.0, 0.0, 24.0, 0.0, 0, "dB", 0, nullptr, 246},  // 51
    {41, "ALC Link L/R", K::Toggle, 5, 0.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 246},  // 52
    {42, "ALC Meter Left", K::RisingBar, 3, 0.0, 1.5, 24.0, 3.0, 0, "", 0, nullptr, 246},  // 53
    {43, "ALC Meter Right", K::RisingBar, 3, 0.0, 1.5, 24.0, 3.0, 0, "", 0, nullptr, 246},  // 54
    {52, "Meter Input/Output", K::CyclicChoice, 1, 1.0, 0.0, 1.0, 1.0, 0, "", 0, &MeterSourceLabels, 248},  // 55
    {53, "Level Meter Peak Hold", K::Numeric, 1, 1.0, 0.1, 9.9, 0.1, 1, "s", 0, nullptr, 248},  // 56
    {54, "Level Meter Release", K::Numeric, 1, 80.0, 10.0, 100.0, 1.0, 0, "dB/s", 0, nullptr, 248},  // 57
    {48, "Level Meter Left", K::LevelBar, 4, 0.0, -80.0, 0.0, 0.0, 0, "", 0, nullptr, 248},  // 58
    {49, "Level Meter Right", K::LevelBar, 4, 0.0, -80.0, 0.0, 0.0, 0, "", 0, nullptr, 248},  // 59
    {59, "Level Meter Left", K::PeakMarker, 4, 0.0, -80.0, 0.0, 0.0, 0, "", 0, nullptr, 248},  // 60
    {60, "Level Meter Right", K::PeakMarker, 4, 0.0, -80.0, 0.0, 0.0, 0, "", 0, nullptr, 248},  // 61
    {64, "Correlation Meter", K::NeedleMeter, 6, 0.0, -1.0, 1.0, 3.0, 0, "", 0, nullptr, 248},  // 62
    {50, "Peak Hold Left", K::Readout, 7, 0.0, -138.0, 0.0, 0.0, 0, "dB", 0, nullptr, 248},  // 63
    {51, "Peak Hold Right", K::Readout, 7, 0.0, -138.0, 0.0, 0.0, 0, "dB", 0, nullptr, 248},  // 64
    {61, "Full Bypass", K::Toggle, 2, 1.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 247},  // 65
    {55, "Sample Rate", K::Choice, 1, 1.0, 0.0, 7.0, 1.0, 0, "", 0, &SampleRateLabels, 247},  // 66
    {56, "Channel Status", K::CyclicChoice, 1, 0.0, 0.0, 2.0, 1.0, 0, "", 0, &ChannelStatusLabels, 247},  // 67
    {57, "Audio Wordlength", K::Choice, 1, 3.0, 0.0, 3.0, 1.0, 0, "", 0, &WordlengthLabels, 247},  // 68
    {58, "Dither", K::Choice, 1, 0.0, 0.0, 2.0, 1.0, 0, "", 0, &DitherLabels, 247},  // 69
    {65, "Word Clock Out Enable", K::Toggle, 5, 1.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 247},  // 70
};

// Fifty-seven records keeping DualMonoData's first fields and names where shared; the fourteen
// numbers 7, 13–15, 20, 29–31, 38–41, 43 and 63 are left out, all right-channel settings there
// except 41, ALC Link L/R. Both readouts of the expander and de-esser stay (12 and 16, 28 and 32),
// while ALC keeps one meter, 42. Positions 13 and 14 hold 66 before 17, the reverse of
// DualMonoData's order.
const ParamDesc StereoData[StereoCount] = {
    {0, "Input Select Left", K::Choice, 1, 0.0, 0.0, 2.0, 1.0, 0, "", 0, &InputSelectLabels, 240},  // 0
    {1, "Phase Invert Left", K::Toggle, 5, 0.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 240},  // 1
    {2, "Input Select Right", K::Choice, 1, 0.0, 0.0, 2.0, 1.0, 0, "", 0, &InputSelectLabels, 240},  // 2
    {3, "Phase Invert Right", K::Toggle, 5, 0.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 240},  // 3
    {4, "M/S Processing", K::Toggle, 5, 0.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 240},  // 4
    {5, "Low Cut On/Off", K::Toggle, 5, 1.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 241},  // 5
    {6, "Low Cut Frequency", K::Numeric, 1, 50.0, 2.0, 250.0, 1.0, 0, "Hz", 0, nullptr, 241},  // 6
    {8, "Expander On/Off", K::Toggle, 5, 1.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 242},  // 7
    {9, "Expander Threshold", K::Numeric, 1, -50.0, -110.0, -30.0, 1.0, 0, "dB", 0, nullptr, 242},  // 8
    {10, "Expander Ratio", K::Numeric, 1, 2.0, 1.2, 5.0, 0.1, 1, "", 0, nullptr, 242},  // 9
    {11, "Expander Relaese", K::Numeric, 1, 5.0, 0.1, 25.5, 0.1, 1, "s", 0, nullptr, 242},  // 10
    {12, "Expander Cur. Damping", K::Readout, 7, -50.0, -120.0, 0.0, 0.0, 0, "dB", 0, nullptr, 242},  // 11
    {16, "Expander Cur. Damping", K::Readout, 7, -50.0, -120.0, 0.0, 0.0, 0, "dB", 0, nullptr, 242},  // 12
    {66, "Expander Attack Slow", K::Toggle, 5, 0.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 242},  // 13
    {17, "Expander Link L/R", K::Toggle, 5, 0.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 242},  // 14
    {46, "Expander Meter Left", K::ReductionMeter, 3, 0.0, -50.0, 0.0, 3.0, 0, "", 0, nullptr, 242},  // 15
    {47, "Expander Meter Right", K::ReductionMeter, 3, 0.0, -50.0, 0.0, 3.0, 0, "", 0, nullptr, 242},  // 16
    {18, "NLC On/Off", K::Toggle, 5, 1.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 243},  // 17
    {19, "NLC Gain", K::Numeric, 1, 1.0, 1.0, 5.0, 1.0, 0, "dB", 0, nullptr, 243},  // 18
    {21, "Delay On/Off", K::Toggle, 5, 1.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 244},  // 19
    {22, "Delay Time Left", K::Numeric, 1, 0.0, 0.0, 170.0, 0.1, 1, "ms", 0, nullptr, 244},  // 20
    {23, "Delay Time Right", K::Numeric, 1, 0.0, 0.0, 170.0, 0.1, 1, "ms", 0, nullptr, 244},  // 21
    {67, "Look Ahead EXP Left", K::Indicator, 7, 0.0, 0.0, 1.0, 1.0, 0, "", 0, &LookAheadExpLabels, 252},  // 22
    {68, "Look Ahead ALC Left", K::Indicator, 7, 0.0, 0.0, 1.0, 1.0, 0, "", 0, &LookAheadAlcLabels, 252},  // 23
    {69, "Look Ahead EXP Right", K::Indicator, 7, 0.0, 0.0, 1.0, 1.0, 0, "", 0, &LookAheadExpLabels, 252},  // 24
    {70, "Look Ahead ALC Right", K::Indicator, 7, 0.0, 0.0, 1.0, 1.0, 0, "", 0, &LookAheadAlcLabels, 252},  // 25
    {24, "De-esser On/Off", K::Toggle, 5, 1.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 245},  // 26
    {25, "De-esser Frequency", K::Numeric, 1, 4.0, 0.7, 20.0, 0.1, 1, "kHz", 0, nullptr, 245},  // 27
    {26, "De-esser Q", K::Numeric, 1, 1.0, 0.2, 10.0, 0.1, 1, "", 0, nullptr, 245},  // 28
    {27, "De-esser Ratio", K::Numeric, 1, -20.0, -50.0, 0.0, 1.0, 0, "dB", 0, nullptr, 245},  // 29
    {28, "De-esser Gain Reduction", K::Readout, 7, -50.0, -120.0, 0.0, 0.0, 0, "dB", 0, nullptr, 245},  // 30
    {32, "De-esser Gain Reduction", K::Readout, 7, -50.0, -120.0, 0.0, 0.0, 0, "dB", 0, nullptr, 245},  // 31
    {33, "De-esser Key Listen", K::Toggle, 2, 0.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 245},  // 32
    {44, "De-esser Meter Left", K::ReductionMeter, 3, 0.0, -50.0, 0.0, 3.0, 0, "", 0, nullptr, 245},  // 33
    {45, "De-esser Meter Right", K::ReductionMeter, 3, 0.0, -50.0, 0.0, 3.0, 0, "", 0, nullptr, 245},  // 34
    {34, "ALC On/Off", K::Toggle, 5, 1.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 246},  // 35
    {35, "ALC Maximum Gain", K::Numeric, 1, 10.0, 0.0, 24.0, 1.0, 0, "dB", 0, nullptr, 246},  // 36
    {62, "ALC Headroom", K::Numeric, 1, 6.0, 1.0, 12.0, 1.0, 0, "dB", 0, nullptr, 246},  // 37
    {36, "ALC Rise Time", K::Numeric, 1, 20.0, 0.1, 25.5, 0.1, 1, "s", 0, nullptr, 246},  // 38
    {37, "ALC Cur. Amplif.", K::Readout, 7, 0.0, 0.0, 24.0, 0.0, 0, "dB", 0, nullptr, 246},  // 39
    {42, "ALC Meter", K::RisingBar, 3, 0.0, 1.5, 24.0, 3.0, 0, "", 0, nullptr, 246},  // 40
    {52, "Meter Input/Output", K::CyclicChoice, 1, 1.0, 0.0, 1.0, 1.0, 0, "", 0, &MeterSourceLabels, 248},  // 41
    {53, "Level Meter Peak Hold", K::Numeric, 1, 1.0, 0.1, 9.9, 0.1, 1, "s", 0, nullptr, 248},  // 42
    {54, "Level Meter Release", K::Numeric, 1, 80.0, 10.0, 100.0, 1.0, 0, "dB/s", 0, nullptr, 248},  // 43
    {48, "Level Meter Left", K::LevelBar, 4, 0.0, -80.0, 0.0, 0.0, 0, "", 0, nullptr, 248},  // 44
    {49, "Level Meter Right", K::LevelBar, 4, 0.0, -80.0, 0.0, 0.0, 0, "", 0, nullptr, 248},  // 45
    {59, "Level Meter Left", K::PeakMarker, 4, 0.0, -80.0, 0.0, 0.0, 0, "", 0, nullptr, 248},  // 46
    {60, "Level Meter Right", K::PeakMarker, 4, 0.0, -80.0, 0.0, 0.0, 0, "", 0, nullptr, 248},  // 47
    {64, "Correlation Meter", K::NeedleMeter, 6, 0.0, -1.0, 1.0, 3.0, 0, "", 0, nullptr, 248},  // 48
    {50, "Peak Hold Left", K::Readout, 7, 0.0, -138.0, 0.0, 0.0, 0, "dB", 0, nullptr, 248},  // 49
    {51, "Peak Hold Right", K::Readout, 7, 0.0, -138.0, 0.0, 0.0, 0, "dB", 0, nullptr, 248},  // 50
    {61, "Full Bypass", K::Toggle, 2, 1.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 247},  // 51
    {55, "Sample Rate", K::Choice, 1, 1.0, 0.0, 7.0, 1.0, 0, "", 0, &SampleRateLabels, 247},  // 52
    {56, "Channel Status", K::CyclicChoice, 1, 0.0, 0.0, 2.0, 1.0, 0, "", 0, &ChannelStatusLabels, 247},  // 53
    {57, "Audio Wordlength", K::Choice, 1, 3.0, 0.0, 3.0, 1.0, 0, "", 0, &WordlengthLabels, 247},  // 54
    {58, "Dither", K::Choice, 1, 0.0, 0.0, 2.0, 1.0, 0, "", 0, &DitherLabels, 247},  // 55
    {65, "Word Clock Out Enable", K::Toggle, 5, 1.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 247},  // 56
};

// Twenty-eight records. Positions 0 to 4 match the other tables, but later first fields mean other
// things: 33 is Analyser Type Select here and De-esser Key Listen in DualMonoData, 51 Level Meter
// Display here and Peak Hold Right there, so a number names a record only within one table.
// Wordlength and Dither come before Channel Status here, after it elsewhere; Analyser Hold Reset
// is the only record with 8 in its fourth field.
const ParamDesc AnalyserData[AnalyserCount] = {
    {0, "Input Select Left", K::Choice, 1, 0.0, 0.0, 2.0, 1.0, 0, "", 0, &InputSelectLabels, 240},  // 0
    {1, "Phase Invert Left", K::Toggle, 5, 0.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 240},  // 1
    {2, "Input Select Right", K::Choice, 1, 0.0, 0.0, 2.0, 1.0, 0, "", 0, &InputSelectLabels, 240},  // 2
    {3, "Phase Invert Right", K::Toggle, 5, 0.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 240},  // 3
    {4, "M/S Processing", K::Toggle, 5, 0.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 240},  // 4
    {33, "Analyser Type Select", K::Choice, 1, 0.0, 0.0, 7.0, 1.0, 0, "", 0, &AnalyserTypeLabels, 254},  // 5
    {34, "Analyser Input Select", K::CyclicChoice, 1, 0.0, 0.0, 3.0, 1.0, 0, "", 0, &AnalyserInputLabels, 254},  // 6
    {35, "Analyser Rise Time", K::Numeric, 1, 10.0, 0.0, 200.0, 1.0, 0, "ms", 0, nullptr, 254},  // 7
    {36, "Analyser Release Time", K::Numeric, 1, 1.0, 0.3, 20.0, 0.1, 1, "s", 0, nullptr, 254},  // 8
    {39, "Analyser Peak Hold", K::Numeric, 1, 1.0, 0.1, 9.9, 0.1, 1, "s", 0, nullptr, 254},  // 9
    {44, "Analyser Instant Hold", K::Toggle, 5, 0.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 254},  // 10
    {45, "Analyser Hold Reset", K::Toggle, 8, 0.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 254},  // 11
    {37, "Analyser Range Select", K::Choice, 1, 0.0, 0.0, 1.0, 1.0, 0, "", 0, &AnalyserRangeLabels, 254},  // 12
    {38, "Analyser Top Level", K::Choice, 1, 2.0, 0.0, 7.0, 1.0, 0, "", 0, &AnalyserTopLevelLabels, 254},  // 13
    {40, "Analyser Mode Select", K::Choice, 1, 2.0, 0.0, 2.0, 1.0, 0, "", 0, &AnalyserModeLabels, 254},  // 14
    {43, "Analyser Size", K::Choice, 1, 0.0, 0.0, 2.0, 1.0, 0, "", 0, &AnalyserSizeLabels, 254},  // 15
    {42, "Analyser Resolution", K::Choice, 1, 1.0, 0.0, 2.0, 1.0, 0, "", 0, &AnalyserResolutionLabels, 254},  // 16
    {46, "Analyser Freeze", K::Toggle, 5, 0.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 254},  // 17
    {51, "Level Meter Display", K::Toggle, 5, 1.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 248},  // 18
    {52, "Meter Input/Output", K::CyclicChoice, 1, 1.0, 0.0, 1.0, 1.0, 0, "", 0, &MeterSourceLabels, 248},  // 19
    {53, "Level Meter Peak Hold", K::Numeric, 1, 1.0, 0.1, 9.9, 0.1, 1, "s", 0, nullptr, 248},  // 20
    {54, "Level Meter Release", K::Numeric, 1, 80.0, 10.0, 100.0, 1.0, 0, "dB/s", 0, nullptr, 248},  // 21
    {61, "Full Bypass", K::Toggle, 2, 1.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 247},  // 22
    {55, "Sample Rate", K::Choice, 1, 1.0, 0.0, 7.0, 1.0, 0, "", 0, &SampleRateLabels, 247},  // 23
    {57, "Audio Wordlength", K::Choice, 1, 3.0, 0.0, 3.0, 1.0, 0, "", 0, &WordlengthLabels, 247},  // 24
    {58, "Dither", K::Choice, 1, 0.0, 0.0, 2.0, 1.0, 0, "", 0, &DitherLabels, 247},  // 25
    {56, "Channel Status", K::CyclicChoice, 1, 0.0, 0.0, 2.0, 1.0, 0, "", 0, &ChannelStatusLabels, 247},  // 26
    {65, "Word Clock Out Enable", K::Toggle, 5, 1.0, 0.0, 1.0, 1.0, 0, "", 0, nullptr, 247},  // 27
};

// Seven records, each of kind Scale or Legend with 9 in the fourth field and 0 in the last, values
// no record of the other tables uses. Each Legend record's seventh field is one less than its
// list's count: 4.0 for the five-name 10-band lists, 2.0, 1.0 and 0.0 for the meter lists. No
// record in this file names the 15-, 20- or 30-band lists.
const ParamDesc AnalyserDisplayData[AnalyserDisplayStaticCount] = {
    {60, "Analyser Scale left", K::Scale, 9, 0.0, -40.0, 0.0, 0.0, 0, "dB", 0, nullptr, 0},  // 0
    {61, "Level Meter Scale", K::Scale, 9, 0.0, -40.0, 0.0, 0.0, 0, "dB", 0, nullptr, 0},  // 1
    {62, "Analyser Legend 1", K::Legend, 9, 0.0, 0.0, 4.0, 0.0, 0, "dB", 0, &BandLegend10A, 0},  // 2
    {63, "Analyser Legend 2", K::Legend, 9, 0.0, 0.0, 4.0, 0.0, 0, "dB", 0, &BandLegend10B, 0},  // 3
    {68, "Meter Legend 1", K::Legend, 9, 0.0, 0.0, 2.0, 0.0, 0, "dB", 0, &MeterLegendModes, 0},  // 4
    {69, "Meter Legend 2", K::Legend, 9, 0.0, 0.0, 1.0, 0.0, 0, "dB", 0, &MeterLegendChannels, 0},  // 5
    {70, "Meter Legend 3", K::Legend, 9, 0.0, 0.0, 0.0, 0.0, 0, "dB", 0, &MeterLegendOver, 0},  // 6
};
