// Settings by name for the command line: finding a setting of the running
// function, the closest names to a wrong one, reading a value the way a
// panel edit takes it, the value the unit receives after the wire's
// rounding, and the texts the tool prints.
#pragma once

#include <string>
#include <vector>

struct ParamDesc;
struct ParamTables;
struct UnitSession;

// The unit's settings of a function: saved kinds that have a command, in
// table order.
std::vector<ParamDesc*> UnitSettingsOf(ParamTables& tables, int function);

// The setting with that name (case and surrounding blanks ignored), or
// null. Besides the table's names the tool takes the spelling a name should
// have had: "Expander Release" for the Stereo table's "Expander Relaese".
ParamDesc* FindUnitSetting(ParamTables& tables, int function, const std::string& name);
// The other name the tool takes for a setting; empty for none.
std::string OtherNameOf(int function, const std::string& name);

// Up to `count` names of the function's settings nearest to `name` (edit
// distance, case ignored), nearest first.
std::vector<std::string> ClosestSettingNames(ParamTables& tables, int function, const std::string& name, size_t count);

// A value as typed, read so that it means one thing or is refused:
// switches 0/1, on/off, true/false, yes/no; selections a label (case,
// surrounding blanks, inner blanks and a trailing unit ignored: "48",
// "48 kHz" and "48.0kHz" all name "48.0 kHz") or "#N" for label N;
// numbers in the window program's dialog form ([+-]digits[.digits][e[+-]N],
// optionally followed by the record's unit) within the record's range.
// With `clamp` a number out of range is limited as a panel edit limits it
// and `note` says so; otherwise it is refused.
struct ValueReading {
    bool ok = false;
    double value = 0.0;
    std::string error;  // why not, when !ok
    std::string note;   // what was done to it, when clamped
};
ValueReading ParseSettingValue(const ParamDesc& record, const std::string& text, bool clamp = false);

// A number in the dialog form, the whole text (blanks around it aside).
bool ParseDialogNumber(const std::string& text, double* value);

// "0 to 170 ms", the labels, "0/1, on/off..." : what a record takes.
std::string AcceptedValues(const ParamDesc& record);

// The value the unit holds after receiving `value` for the record: the
// encoder's bytes read back (tenths rounded, whole numbers cut).
double WireValue(int function, const ParamDesc& record, double value);

// The value as status prints it: a number as the panel shows it, a label
// without its padding, on/off for switches.
std::string SettingText(const ParamDesc& record);
// The same for JSON: a number, a quoted label or true/false.
std::string SettingJson(const ParamDesc& record);
std::string JsonString(const std::string& text);

// "Dual Mono", "Stereo", "Analyser"; "none" for 0.
const char* FunctionName(int function);
// The function's name as status prints it or as a word: case, blanks,
// '-' and '_' ignored, "analyzer" too ("Dual Mono", "dual-mono",
// "stereo", "ANALYZER") to 1 to 3; 0 for anything else.
int FunctionFromArgument(const std::string& text);

// Memory n's name as the unit last reported it, without trailing blanks;
// empty when it has not been reported.
std::string ReportedMemoryName(const UnitSession& session, int memory);
bool MemoryNameReported(const UnitSession& session, int memory);

// A memory name made fit for a file name: characters no file system takes
// (and controls) become '_'; an empty name gives "unnamed".
std::string FileSafeName(const std::string& name);

// Why the unit cannot take `name` as a memory name (empty when it can):
// more than 10 characters (counted as characters, not bytes; blanks at the
// end aside) or a character the unit cannot show. The unit shows ASCII
// from blank to '~' except '@', which travels as its blank.
std::string MemoryNameProblem(const std::string& name);

// The name as the window program's Store dialog writes it: letters as
// capitals, blanks at the end dropped.
std::string StoreDialogName(const std::string& name);

// The meters and readouts of a function as watch shows them, each with its
// record in `tables`: names the table gives twice get " Peak" (a level's
// peak marker beside its bar) or " Right" (a right channel's readout after
// the left one's); the Analyser's level meters beside its bands by place.
struct MeterReading {
    std::string name;
    const ParamDesc* record;
};
std::vector<MeterReading> MetersOf(const ParamTables& tables, int function);

// The bands the Analyser's type shows, and band b's level (dB; the floor
// when the table has no such band).
inline constexpr double AnalyserBandFloorDb = -80.0;
int AnalyserBandCount(const ParamTables& tables);
double AnalyserBandLevel(const ParamTables& tables, int band);
