/*
 * Works out which main-menu and Edit-menu items can be used, from the device function and whether
 * the link is online; the Edit states also ask the session about undo, redo and A/B use.
 */
#include "app/mode_menu.h"

#include "link/edit_history.h"
#include "link/link_state.h"
#include "link/unit_session.h"

ModeMenuStates MenuStatesFor(int function, bool online) {
    ModeMenuStates s{};
    s.fileItems = online || function != FunctionNone;
    s.recallStore = online && (function == FunctionNone || function == FunctionDualMono || function == FunctionStereo);
    s.bootItems = online;
    s.offlineItems = !online;
    s.analyserSettings = function == FunctionAnalyser;
    return s;
}

EditMenuStates EditMenuStatesFor(UnitSession& session, int function) {
    EditMenuStates s{};
    // A function numbered outside FunctionDualMono to FunctionAnalyser leaves every Edit item off.
    if (function < FunctionDualMono || function > FunctionAnalyser) return s;
    s.undo = CanUndo(session, function);
    s.redo = CanRedo(session, function);
    s.compare = true;
    s.copies = CompareInUse(session, function);
    return s;
}
