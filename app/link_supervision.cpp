/*
 * Puts the shown function's meters at rest once the link counts as lost, and picks the message for
 * a serial-port failure. For Dual Mono and Stereo, each meter id gets its rest value through
 * DecodeMeter, and one redraw request for the whole table follows. For the Analyser, the run-time
 * display records are set and flagged by hand, and both the settings window and the main window
 * are asked to redraw. PortFailureNoticeFor returns pointers to file-scope constants, so they stay
 * valid for the whole run.
 */
#include "app/link_supervision.h"

#include "link/frame_decoder.h"
#include "link/link_seams.h"
#include "link/link_state.h"
#include "link/unit_session.h"
#include "model/param_ids.h"
#include "model/param_tables.h"
#include "panel/panel_bitmaps.h"

namespace {

constexpr double MeterRest = 0.0;
constexpr double LevelRest = -138.0;
// Expander meters and damping, de-esser meters and gain reduction, ALC
// meters and amplification.
constexpr int ZeroAtRest[] = {ExpanderMeterLeftId,    ExpanderDampingLeftId,   ExpanderMeterRightId,
                              ExpanderDampingRightId, DeEsserMeterLeftId,      DeEsserReductionLeftId,
                              DeEsserMeterRightId,    DeEsserReductionRightId, AlcMeterLeftId,
                              AlcAmplificationLeftId, AlcMeterRightId,         AlcAmplificationRightId};
// Peak hold readouts, level peak marks, level bars.
constexpr int LevelAtRest[] = {PeakHoldLeftId,  PeakHoldRightId,  LevelPeakLeftId,
                               LevelPeakRightId, LevelMeterLeftId, LevelMeterRightId};

// Owned by the main window and preceded by a beep; the null caption takes the system's default.
constexpr PortFailureNotice PortNotAvailable = {
    "Selected COM-Port is not available.\nCheck setup or stop other applications\n using this port!", nullptr, true,
    true};
constexpr PortFailureNotice EventNotMade = {"Failed to create event for thread!", "TTY Error!", false, false};

}  // namespace

void PutMetersAtRest(UnitSession& session, int function) {
    switch (function) {
        case FunctionDualMono:
        case FunctionStereo: {
            // Only Dual Mono or Stereo reach here, so a function that is not Dual Mono is Stereo.
            const int table = function == FunctionDualMono ? TableDualMono : TableStereo;
            // DecodeMeter skips the ids a table lacks (the right ALC meters in Stereo).
            for (int id : ZeroAtRest) DecodeMeter(session, MeterRest, id, table);
            for (int id : LevelAtRest) DecodeMeter(session, LevelRest, id, table);
            // A single redraw after every DecodeMeter call covers all the records they changed at
            // once.
            ParamDesc* records = TableByNumber(session.tables, table);
            session.seams.requestPanelRedraw(session.seams.context, PanelTarget::MainWindow, records,
                                             TableRecordCount(table),
                                             function == FunctionDualMono ? PanelDualMono : PanelStereo);
            break;
        }
        case FunctionAnalyser:
            // Records below AnalyserDisplayStaticCount keep their values. No DecodeMeter runs
            // here, so each record's Redraw flag is set directly, or the panel would skip it.
            for (int i = AnalyserDisplayStaticCount; i < AnalyserDisplayCount; ++i) {
                session.tables.display[i].value = LevelRest;
                session.tables.display[i].flags |= Redraw;
            }
            // Each request does nothing while its window is closed.
            session.seams.requestPanelRedraw(session.seams.context, PanelTarget::AnalyserSettingsWindow,
                                             session.tables.analyser, AnalyserCount, PanelAnalyserSettings);
            session.seams.requestPanelRedraw(session.seams.context, PanelTarget::MainWindow, session.tables.display,
                                             AnalyserDisplayCount, PanelAnalyser);
            break;
        // Without a function there are no meters to reset.
        default:
            break;
    }
}

const PortFailureNotice* PortFailureNoticeFor(PortError error) {
    switch (error) {
        case PortError::OpenFailed:
        case PortError::ConfigFailed: return &PortNotAvailable;
        case PortError::EventFailed: return &EventNotMade;
        case PortError::None:
        case PortError::ThreadFailed:
        case PortError::Lost: return nullptr;  // the program reconnects by itself
    }
    // Reached only for a value outside the listed enumerators.
    return nullptr;
}
