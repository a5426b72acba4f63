// VALUEIN, SELECTIN and VALUEOUT. Each dialog procedure hands its messages
// to one small handler each; the record and the shell travel in the
// dialog's user data.
#include "panel/value_dialogs_win32.h"

#include "panel/panel_input.h"
#include "panel/panel_shell_win32.h"
#include "resources/resource_ids.h"

namespace {

// The longest value text VALUEIN reads.
constexpr int TypedTextMax = 254;

// What a dialog works on; on the stack of OpenValueDialog, which outlives
// the modal dialog.
struct DialogSubject {
    const PanelShell* shell;
    ParamDesc* record;
};

// DWLP_USER holds the DialogSubject address that Attach stored at WM_INITDIALOG.
const DialogSubject* SubjectOf(HWND dialog) {
    return reinterpret_cast<const DialogSubject*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

ParamDesc* RecordOf(HWND dialog) {
    const DialogSubject* subject = SubjectOf(dialog);
    return subject != nullptr ? subject->record : nullptr;
}

// Used only by handlers that run after Attach, so the subject is there.
const PanelShell& ShellOf(HWND dialog) { return *SubjectOf(dialog)->shell; }

// lParam is the address of the DialogSubject that OpenValueDialog passed to DialogBoxParamA.
ParamDesc* Attach(HWND dialog, LPARAM lParam) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    return reinterpret_cast<const DialogSubject*>(lParam)->record;
}

void SetText(HWND dialog, int id, const char* text) { SetDlgItemTextA(dialog, id, text); }

void ShowLimit(HWND dialog, int id, const ParamDesc& r, double value) {
    char text[512];
    FormatDialogLimit(r, value, text, sizeof text);
    SetText(dialog, id, text);
}

void ShowLabel(HWND dialog, int id, const ParamDesc& r, double index) {
    const char* label = LabelOf(r, index);
    // A label that LabelOf cannot give shows as an empty field.
    SetText(dialog, id, label != nullptr ? label : "");
}

void Help(HWND dialog) {
    const ParamDesc* r = RecordOf(dialog);
    if (r != nullptr) ShellOf(dialog).openHelp(dialog, r->helpContext);
}

// Every way out of all three dialogs ends with 1; OpenValueDialog ignores the result.
void Close(HWND dialog) { EndDialog(dialog, 1); }

// The program's one input-error message; the dialog stays open.
void RefuseInput(HWND dialog) {
    MessageBeep(MB_ICONEXCLAMATION);
    // A null caption makes MessageBoxA use its default title.
    MessageBoxA(dialog, "Wrong data selection!", nullptr, MB_ICONEXCLAMATION | MB_OK);
}

// --- VALUEIN --------------------------------------------------------------

void ValueInOnInit(HWND dialog, const ParamDesc& r) {
    SetText(dialog, IDC_VALUE_NAME, r.name);
    SetText(dialog, IDC_VALUE_UNIT, r.unit);
    char value[512];
    FormatDialogNumber(r, r.value, value, sizeof value);
    SetText(dialog, IDC_VALUE_EDIT, value);
    ShowLimit(dialog, IDC_VALUE_LOW, r, r.min);
    ShowLimit(dialog, IDC_VALUE_HIGH, r, r.max);
    ShellOf(dialog).centerDialog(dialog);
}

// Compared with the record as it is now: values from the unit may have
// arrived while the dialog was open.
void ValueInOnOk(HWND dialog) {
    // The buffer is zeroed and one longer than TypedTextMax, so text longer than 254 characters is
    // cut and always ends in a terminator.
    char typed[TypedTextMax + 1] = {};
    GetDlgItemTextA(dialog, IDC_VALUE_EDIT, typed, sizeof typed);
    double number = 0.0;
    // The parsed number only checks that the text is a number; CommitTypedValue gets the typed
    // text itself.
    if (!ParseTypedNumber(typed, number)) {
        RefuseInput(dialog);
        return;
    }
    ParamDesc* r = RecordOf(dialog);
    // Without a record nothing is committed, but the dialog still closes.
    if (r != nullptr) CommitTypedValue(*ShellOf(dialog).session, *r, typed);
    Close(dialog);
}

INT_PTR CALLBACK ValueInProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        // TRUE lets the dialog manager set the default focus.
        case WM_INITDIALOG: ValueInOnInit(dialog, *Attach(dialog, lParam)); return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK: ValueInOnOk(dialog); return TRUE;
                case IDCANCEL: Close(dialog); return TRUE;
                case IDC_HELP_BUTTON: Help(dialog); return TRUE;
                // FALSE leaves the command to the dialog manager's default handling.
                default: return FALSE;
            }
        default: return FALSE;
    }
}

// --- SELECTIN -------------------------------------------------------------

LRESULT List(HWND dialog, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendDlgItemMessageA(dialog, IDC_VALUE_LIST, msg, wParam, lParam);
}

void SelectInOnInit(HWND dialog, const ParamDesc& r) {
    SetText(dialog, IDC_VALUE_NAME, r.name);
    const int labels = SelectionLabelCount(r);
    // Entry i is label i, so the index LB_GETCURSEL returns is the value CommitSelection gets.
    for (int i = 0; i < labels; ++i) List(dialog, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(r.labels->label[i]));
    // A value that names no entry leaves the list without a selection.
    if (r.value >= 0.0 && r.value < labels) List(dialog, LB_SETCURSEL, static_cast<WPARAM>(r.value));
    ShellOf(dialog).centerDialog(dialog);
}

void SelectInOnOk(HWND dialog) {
    const LRESULT selected = List(dialog, LB_GETCURSEL);
    // LB_ERR means no entry is selected, as when the record's value named none and the user picked
    // nothing.
    if (selected == LB_ERR) {
        RefuseInput(dialog);
        return;
    }
    ParamDesc* r = RecordOf(dialog);
    if (r != nullptr) CommitSelection(*ShellOf(dialog).session, *r, static_cast<int>(selected));
    Close(dialog);
}

INT_PTR CALLBACK SelectInProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: SelectInOnInit(dialog, *Attach(dialog, lParam)); return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK: SelectInOnOk(dialog); return TRUE;
                case IDCANCEL: Close(dialog); return TRUE;
                case IDC_HELP_BUTTON: Help(dialog); return TRUE;
                case IDC_VALUE_LIST:
                    // A double-click picks; other changes wait for OK.
                    if (HIWORD(wParam) == LBN_DBLCLK) SelectInOnOk(dialog);
                    return TRUE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}

// --- VALUEOUT -------------------------------------------------------------

void ValueOutOnInit(HWND dialog, const ParamDesc& r) {
    SetText(dialog, IDC_VALUE_NAME, r.name);
    // An indicator shows the labels of index 0 and of its maximum instead of formatted limits.
    if (r.kind == ControlKind::Indicator) {
        ShowLabel(dialog, IDC_VALUE_LOW, r, 0.0);
        ShowLabel(dialog, IDC_VALUE_HIGH, r, r.max);
    } else {
        ShowLimit(dialog, IDC_VALUE_LOW, r, r.min);
        ShowLimit(dialog, IDC_VALUE_HIGH, r, r.max);
    }
    ShellOf(dialog).centerDialog(dialog);
}

INT_PTR CALLBACK ValueOutProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG: ValueOutOnInit(dialog, *Attach(dialog, lParam)); return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                // VALUEOUT only shows the value, so OK and Cancel both close without committing
                // anything.
                case IDOK:
                case IDCANCEL: Close(dialog); return TRUE;
                case IDC_HELP_BUTTON: Help(dialog); return TRUE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}

}  // namespace

void OpenValueDialog(const PanelShell& shell, HWND owner, ParamDesc& record) {
    const char* resource = nullptr;
    DLGPROC proc = nullptr;
    switch (DialogForKind(record.kind)) {
        case ValueDialog::ValueIn: resource = "VALUEIN"; proc = ValueInProc; break;
        case ValueDialog::SelectIn: resource = "SELECTIN"; proc = SelectInProc; break;
        case ValueDialog::ValueOut: resource = "VALUEOUT"; proc = ValueOutProc; break;
        // A kind with no dialog opens nothing.
        case ValueDialog::None: return;
    }
    // The subject lives on this stack frame, which stays alive because DialogBoxParamA returns
    // only after the modal dialog has ended.
    DialogSubject subject = {&shell, &record};
    DialogBoxParamA(GetModuleHandleA(nullptr), resource, owner, proc, reinterpret_cast<LPARAM>(&subject));
}
