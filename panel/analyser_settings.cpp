// The analyser settings window's rules.
#include "panel/analyser_settings.h"

#include "link/frame_decoder.h"
#include "link/link_state.h"
#include "model/param_ids.h"
#include "model/param_tables.h"

AnalyserSettingsAction AnalyserSettingsCommand(int deviceFunction, bool windowOpen) {
    // An open window is raised whatever the device function is, so it comes forward even after the
    // unit has stopped running the Analyser.
    if (windowOpen) return AnalyserSettingsAction::Raise;
    return deviceFunction == FunctionAnalyser ? AnalyserSettingsAction::Create : AnalyserSettingsAction::Nothing;
}

void AnalyserSettingsClosed(UnitSession& session, ScreenPoint& kept, int32_t left, int32_t top) {
    kept = {left, top};
    // The 0 is passed through the same decoder a reported value takes.
    DecodeSetting(session, 0.0, AnalyserFreezeId, TableAnalyser);
}
