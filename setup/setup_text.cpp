/*
 * Connects std::string setup text to the buffer-based writer and reader of setup_file.h:
 * formatting wraps FormatSetupFile in a buffer of SetupFileCapacity, loading feeds the whole text
 * through one SetupReader run. The queries that must change nothing run the same reader on a
 * scratch copy of the table and put back the session's transmit count, which BeginSetupLoad sets.
 * CheckSetupText reads line by line more strictly and records what the lenient reader would do
 * instead. The path helpers add extensions, read a whole file up to a limit and write through a
 * ".part" file renamed into place.
 */
#include "setup/setup_text.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "setup/setting_values.h"
#include "link/unit_session.h"
#include "model/param_tables.h"
#include "setup/program_settings.h"
#include "setup/setup_file.h"
#include "setup/setup_names.h"

namespace {

// Everything up to the first LF, or the whole text when it has none, with one trailing CR removed.
std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// CON, NUL, COM1 and the like: Windows devices, whatever the extension.
bool IsWindowsDeviceName(const std::string& path) {
    std::string stem;
    // The stem is the uppercased part before the first '.', so "con.txt" and "Com3.c72" both
    // match.
    for (const char c : path.substr(0, path.find('.'))) stem += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    static const char* const names[] = {"CON", "PRN", "AUX", "NUL"};
    for (const char* n : names)
        if (stem == n) return true;
    // Only COM1 to COM9 and LPT1 to LPT9: exactly four characters ending in a digit 1 to 9, so
    // "COM0" and "COM10" do not match.
    return stem.size() == 4 && (stem.rfind("COM", 0) == 0 || stem.rfind("LPT", 0) == 0) && stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

std::string FormatSetupText(const ParamTables& tables, int function, const std::string& comment) {
    char text[SetupCommentSize];
    CopySetupText(text, sizeof text, comment.c_str());
    std::string out(SetupFileCapacity, '\0');
    // The comment is cut to 255 characters first; the string is then shrunk to the bytes written,
    // so a 0 from the writer (function 0 or no room) gives empty text.
    out.resize(FormatSetupFile(tables, function, text, ProgramSettingsData{}.mainWindowRect, out.data(), out.size()));
    return out;
}

// BeginSetupLoad clears `comment`, so it is terminated even when the text has no Comment line;
// FinishSetupLoad applies a last line without a line feed. The session's transmit count is left as
// the load set it.
std::string LoadSetupText(UnitSession& session, const std::string& text, ParamDesc* table, int count) {
    SetupReader reader;
    char comment[SetupCommentSize];
    ScreenRect window = ProgramSettingsData{}.mainWindowRect;  // the tool has no window
    BeginSetupLoad(reader, session, table, count, comment, window, false);
    FeedSetupBytes(reader, text.data(), text.size());
    FinishSetupLoad(reader);
    return comment;
}

std::vector<const ParamDesc*> SetupEntriesNamed(UnitSession& session, const std::string& text, const ParamDesc* table,
                                                int count) {
    // The reader on a scratch copy whose values no file can hold: every
    // entry a line reaches is marked.
    std::vector<ParamDesc> scratch(table, table + count);
    for (ParamDesc& p : scratch) {
        p.value = std::nan("");
        p.flags = 0;
    }
    // The scratch load would leave the session's transmit count at SendHoldFrames; it is put back
    // so the query sends nothing.
    const int32_t transmitCount = session.link.transmitCount;
    LoadSetupText(session, text, scratch.data(), count);
    session.link.transmitCount = transmitCount;
    std::vector<const ParamDesc*> named;
    for (int i = 0; i < count; ++i)
        if (scratch[i].flags & SendPending) named.push_back(&table[i]);
    return named;
}

std::string SetupCommentOf(UnitSession& session, const std::string& text, int function) {
    const ParamDesc* table = TableByNumber(session.tables, function);
    const int count = TableRecordCount(function);
    // The load writes into this copy, so the session's own table keeps its values.
    std::vector<ParamDesc> scratch(table, table + count);
    const int32_t transmitCount = session.link.transmitCount;
    const std::string comment = LoadSetupText(session, text, scratch.data(), count);
    session.link.transmitCount = transmitCount;
    return comment;
}

std::vector<std::string> SetupNamesSkipped(const std::string& text, const ParamDesc* table, int count) {
    std::vector<std::string> skipped;
    // Reading starts after the first LF, so text without one yields nothing.
    size_t pos = text.find('\n');  // the type line aside
    while (pos != std::string::npos && pos < text.size()) {
        const size_t start = pos + 1;
        pos = text.find('\n', start);
        std::string line = text.substr(start, pos == std::string::npos ? std::string::npos : pos - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t eq = line.find('=');
        // Lines without '=' or beginning with '=' name nothing and are not listed.
        if (eq == std::string::npos || eq == 0) continue;
        if (line.rfind("Comment", 0) == 0 || line.rfind("WinPos", 0) == 0) continue;
        bool known = false;
        // Prefix matching as in the reader: with an entry named "A", a line "AB=1" counts as
        // known, and so does any line beginning "Comment" or "WinPos".
        for (int i = 0; i < count && !known; ++i) known = line.rfind(table[i].name, 0) == 0;
        if (!known) skipped.push_back(line.substr(0, eq));
    }
    return skipped;
}

int SetupFunctionOfText(const std::string& text) {
    const std::string line = FirstLine(text);
    // The whole first line, CR removed, must equal a type name; a longer line beginning with one
    // gives 0.
    for (int f = FunctionDualMono; f <= FunctionAnalyser; ++f)
        if (line == SetupTypeName(f)) return f;
    return FunctionNone;
}

// Line numbers count from 1 (the type line) with 0 for the whole file; a wrong or missing type
// line is recorded but reading goes on. Limits and names come from StartTables(), not from the
// session's tables.
std::vector<SetupProblem> CheckSetupText(const std::string& text, int function) {
    std::vector<SetupProblem> problems;
    if (text.empty()) {
        problems.push_back({0, "the file is empty", "nothing to read"});
        return problems;
    }
    const int fileFunction = SetupFunctionOfText(text);
    if (fileFunction == FunctionNone) {
        const std::string wanted = function != FunctionNone ? " (\"" + std::string(SetupTypeName(function)) + "\")" : "";
        problems.push_back({1, "no setup type line" + wanted + ": \"" + FirstLine(text) + "\"", "read as a setup"});
    } else if (fileFunction != function) {
        problems.push_back({1, std::string("a ") + FunctionName(fileFunction) + " setup, not " + FunctionName(function),
                            "read as far as the names agree"});
    }
    const ParamDesc* table = TableByNumber(StartTables(), function);
    const int count = TableRecordCount(function);
    int number = 1;
    // Stopping when the LF is the text's last character avoids an empty phantom line; `number`
    // also counts empty lines so it matches an editor's numbering.
    for (size_t pos = text.find('\n'); pos != std::string::npos && pos + 1 < text.size();) {
        const size_t start = pos + 1;
        pos = text.find('\n', start);
        ++number;
        std::string line = text.substr(start, pos == std::string::npos ? std::string::npos : pos - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            problems.push_back({number, "not NAME=VALUE: \"" + line + "\"", "skipped"});
            continue;
        }
        const std::string name = line.substr(0, eq), value = line.substr(eq + 1);
        // Names are compared whole here, unlike the reader's prefix rule, so "CommentX" is checked
        // as a setting.
        if (name == "Comment" || name == "WinPos") continue;
        const ParamDesc* record = nullptr;
        for (int i = 0; i < count && record == nullptr; ++i)
            if (IsSavedKind(table[i].kind) && name == table[i].name) record = &table[i];
        if (record == nullptr) {
            problems.push_back({number, std::string("the ") + FunctionName(function) + " function has no setting \"" + name + "\"",
                                "skipped", true});
            continue;
        }
        double v = 0.0;
        if (!ParseDialogNumber(value, &v)) {
            problems.push_back({number, name + ": not a number: \"" + value + "\"",
                                std::strtod(value.c_str(), nullptr) == 0.0 ? "skipped or read as 0" : "read as far as it is a number"});
            continue;
        }
        // Out of range when ClampToLimits moves the value; the lenient reader stores the limited
        // one.
        if (ClampToLimits(*record, v) != v)
            problems.push_back({number, name + ": " + value + " is out of range " + AcceptedValues(*record), "limited"});
    }
    return problems;
}

std::string WithSetupExtension(int function, const std::string& path) {
    const std::filesystem::path p(path);
    // Appending to "-", a "/dev/" path, a "\\.\" path or a device name would name a different
    // file, so these stay as given.
    if (path == "-" || path.rfind("/dev/", 0) == 0 || path.rfind("\\\\.\\", 0) == 0 || IsWindowsDeviceName(path)) return path;
    // has_extension looks only at the last component, so "a.b/c" gets the extension; a dot-file
    // such as ".hidden" has none and gets one too.
    if (p.has_extension() || SetupExtension(function) == nullptr) return path;
    return path + SetupExtension(function);
}

bool ReadWholeFile(const std::string& path, size_t limit, std::string* text, std::string* error) {
    const bool standardInput = path == "-";
    std::FILE* f = standardInput ? stdin : std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    text->clear();
    char chunk[4096];
    size_t n = 0;
    // The size is checked after each 4096-byte chunk, so exactly `limit` bytes are accepted; on
    // failure `text` keeps what was read so far.
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        text->append(chunk, n);
        if (text->size() > limit) {
            if (!standardInput) std::fclose(f);
            *error = path + " is too large";
            return false;
        }
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart. Standard input is
    // never closed.
    const bool failed = std::ferror(f) != 0;
    if (!standardInput) std::fclose(f);
    if (failed) *error = "cannot read " + path;
    return !failed;
}

bool WriteFileReplacing(const std::string& path, const std::string& text, std::string* error) {
    const std::string temporary = path + ".part";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr) {
        *error = "cannot write " + temporary + ": " + std::strerror(errno);
        return false;
    }
    // fclose is checked as well because buffered bytes may only fail to reach the file when it is
    // closed.
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const bool closed = std::fclose(f) == 0;
    std::error_code ec;
    if (written && closed) {
        // filesystem::rename replaces an existing target; on any failure the ".part" file is
        // removed and the target is left as it was.
        std::filesystem::rename(temporary, path, ec);
        if (!ec) return true;
    }
    std::filesystem::remove(temporary, ec);
    *error = "cannot write " + path;
    return false;
}
