// The mode refresh's decisions: menu states and the question after a change
// of function or link state, the look-ahead indicators, the analyser's
// freeze release, display repaint and hold reset.
#include "app/mode_refresh.h"

#include <cmath>
#include <initializer_list>

#include "app/mode_menu.h"
#include "app/shell_state.h"
#include "link/frame_decoder.h"
#include "link/host_encoder.h"
#include "link/link_state.h"
#include "link/unit_session.h"
#include "model/param_ids.h"
#include "model/param_tables.h"
#include "resources/resource_ids.h"

namespace {

// The analyser settings whose sum decides whether the display is laid out
// again.
constexpr int DisplayShapingIds[] = {AnalyserSizeId,       AnalyserInstantHoldId, AnalyserModeId,
                                     AnalyserRangeId,      AnalyserTypeId,        AnalyserResolutionId,
                                     AnalyserTopLevelId,   AnalyserSampleRateId,          LevelMeterDisplayId};

constexpr double PeakHoldReset = -130.0;

double ValueOf(UnitSession& session, int table, int id) {
    const ParamDesc* p = FindParam(session.tables, table, id);
    return p != nullptr ? p->value : 0.0;
}

// Sums are compared exactly; a sum that is not a number counts as equal to
// an earlier one that was not a number either, so that a bad value cannot
// make every drawing pass repaint the window again.
bool SumChanged(double now, double before) {
    if (std::isnan(now) && std::isnan(before)) return false;
    return now != before;
}

void ApplyMenuStates(const ModeRefreshSeam& seam, const ModeMenuStates& s) {
    for (unsigned id : {CMD_OPEN_SETUP, CMD_SAVE_SETUP, CMD_SAVE_SETUP_AS, CMD_COMMENT}) seam.setMenuItem(id, s.fileItems);
    for (unsigned id : {CMD_RECALL, CMD_STORE}) seam.setMenuItem(id, s.recallStore);
    for (unsigned id : {CMD_BOOT_DUAL_MONO, CMD_BOOT_STEREO, CMD_BOOT_ANALYSER}) seam.setMenuItem(id, s.bootItems);
    for (unsigned id : {CMD_OFFLINE_SMALL_WINDOW, CMD_OFFLINE_DUAL_MONO, CMD_OFFLINE_STEREO, CMD_OFFLINE_ANALYSER})
        seam.setMenuItem(id, s.offlineItems);
    seam.setMenuItem(CMD_ANALYSER_SETTINGS, s.analyserSettings);
}

// After a change of function or link state: the menu, the analyser settings
// window, a repaint, and the question about the function that was left.
void OnModeChange(UnitSession& session, ModeRefreshMemory& memory, const ModeRefreshSeam& seam, int function,
                  int online) {
    const int previous = memory.lastFunction;
    memory.lastFunction = function;
    memory.lastOnline = online;

    ApplyMenuStates(seam, MenuStatesFor(function, online != 0));
    if (function != FunctionAnalyser) seam.closeAnalyserSettings();
    seam.repaintMainWindow();

    const bool left = previous >= FunctionDualMono && previous <= FunctionAnalyser && previous != function;
    if (session.link.unsavedChanges != 0 && ProgramSettings.safeMode != 0 && left) {
        if (seam.askSavePrevious()) seam.savePrevious(previous);
        // Whatever the answer and the save gave, the question is not asked
        // again for the same data.
        session.link.unsavedChanges = 0;
        session.seams.updateTitle(session.seams.context);
    }
}

void RefreshAnalyser(UnitSession& session, ModeRefreshMemory& memory, const ModeRefreshSeam& seam) {
    double displaySum = 0.0;
    for (int id : DisplayShapingIds) displaySum += ValueOf(session, TableAnalyser, id);
    double settingsSum = 0.0;
    for (const ParamDesc& p : session.tables.analyser)
        if (p.id != AnalyserFreezeId) settingsSum += p.value;

    // Any other settings change releases the freeze, on the unit too.
    if (SumChanged(settingsSum, memory.lastSettingsSum)) {
        memory.lastSettingsSum = settingsSum;
        RequestParamChange(session, 0.0, AnalyserFreezeId, TableAnalyser);
    }
    // The paint lays the analyser display out for the new settings. Two
    // changes that cancel in the sum (a setup file, a unit's report) would
    // leave the display in the old layout; the settings themselves are
    // compared as the layout reads them, too.
    const AnalyserSettings display = CurrentAnalyserSettings(session.tables);
    const bool sumChanged = SumChanged(displaySum, memory.lastDisplaySum);
    if (sumChanged || !SameAnalyserLayout(display, memory.lastDisplay)) {
        memory.lastDisplaySum = displaySum;
        memory.lastDisplay = display;
        seam.repaintMainWindow();
    }
    if (IsOn(ValueOf(session, TableAnalyser, AnalyserHoldResetId))) {
        session.link.transmitCount = 0;
        for (int id = FirstPeakHoldId; id <= LastPeakHoldId; id += 2) {
            ParamDesc* peak = FindParam(session.tables, TableAnalyserDisplay, id);
            if (peak != nullptr) peak->value = PeakHoldReset;
        }
        DecodeSetting(session, 0.0, AnalyserHoldResetId, TableAnalyser);
    }
}

void RefreshOnce(UnitSession& session, ModeRefreshMemory& memory, const ModeRefreshSeam& seam) {
    const int function = session.link.deviceFunction;
    const int online = session.link.online != 0 ? 1 : 0;
    if (function != memory.lastFunction || online != memory.lastOnline)
        OnModeChange(session, memory, seam, function, online);

    // The question may have run a message loop; the function is read again.
    switch (session.link.deviceFunction) {
        case FunctionDualMono: UpdateLookAheadIndicators(session, TableDualMono); break;
        case FunctionStereo: UpdateLookAheadIndicators(session, TableStereo); break;
        case FunctionAnalyser: RefreshAnalyser(session, memory, seam); break;
        default: break;
    }
}

}  // namespace

void UpdateLookAheadIndicators(UnitSession& session, int table) {
    const bool delayOn = IsOn(ValueOf(session, table, DelayOnId));
    const bool expanderOn = IsOn(ValueOf(session, table, ExpanderOnId));
    const bool alcOn = IsOn(ValueOf(session, table, AlcOnId));
    const double attack = ValueOf(session, table, AttackSlowId);
    const double left = ValueOf(session, table, DelayLeftId);
    const double right = ValueOf(session, table, DelayRightId);

    // A slow attack needs 25 ms of delay, a fast one 1 ms; the ALC needs
    // more than 4 ms. An attack value of exactly 0.5 counts as neither.
    auto expander = [&](double delay) {
        return delayOn && expanderOn && ((attack > 0.5 && delay >= 25.0) || (attack < 0.5 && delay >= 1.0));
    };
    auto alc = [&](double delay) { return delayOn && alcOn && delay > 4.0; };

    DecodeMeter(session, expander(left) ? 1.0 : 0.0, LookAheadExpLeftId, table);
    DecodeMeter(session, expander(right) ? 1.0 : 0.0, LookAheadExpRightId, table);
    DecodeMeter(session, alc(left) ? 1.0 : 0.0, LookAheadAlcLeftId, table);
    DecodeMeter(session, alc(right) ? 1.0 : 0.0, LookAheadAlcRightId, table);
}

bool ModeChangeWaiting(const UnitSession& session, const ModeRefreshMemory& memory) {
    return session.link.deviceFunction != memory.lastFunction || (session.link.online != 0 ? 1 : 0) != memory.lastOnline;
}

void RunModeRefresh(UnitSession& session, ModeRefreshMemory& memory, const ModeRefreshSeam& seam) {
    if (memory.running) return;
    memory.running = true;
    RefreshOnce(session, memory, seam);
    memory.running = false;
}
