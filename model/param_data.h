// The records of the four parameter tables as the firmware numbers them:
// the data StartTables copies. The analyser display's records from
// AnalyserDisplayStaticCount on are built by StartTables.
#pragma once

#include "model/param_tables.h"

extern const ParamDesc DualMonoData[DualMonoCount];
extern const ParamDesc StereoData[StereoCount];
extern const ParamDesc AnalyserData[AnalyserCount];
extern const ParamDesc AnalyserDisplayData[AnalyserDisplayStaticCount];
