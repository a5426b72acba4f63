// Where and how a panel shows each record: the kind of control, its bitmap
// slot, the limits and step its drawing scales by, its labels, its rectangle
// in panel pixels and whether it is hidden. The panels of tables 1 to 3 are
// fixed (their placement follows from the records' description and the
// positions below); the analyser display is laid out anew at every paint,
// and its layout writes only its panel's placement, never the unit's
// records. Placement is kept beside the records, position for position.
#pragma once

#include <cstdint>

#include "model/param_tables.h"

struct ParamPlace {
    ControlKind kind;
    int32_t bitmap;
    double min, max, step;
    const SelectionList* labels;
    int32_t x, y, width, height;
    bool hidden;
};

// The placement of table 1 to 4, position for position with its records;
// for the analyser display (4) the placement before any layout: records 7
// to 72 have no kind and no place. Null for any other number. Built once, on
// first use.
const ParamPlace* FixedPlaces(int table);

// The analyser display's placement as its panel last laid it out; each
// panel that shows the analyser display keeps its own.
struct AnalyserPlaces {
    ParamPlace at[AnalyserDisplayCount];
};

// The analyser display's placement before any layout.
AnalyserPlaces StartAnalyserPlaces();
