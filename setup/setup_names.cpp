/*
 * Supplies the platform-free pieces around setup files: the dialogs' NUL-separated filter lists
 * per function, the rule for when a save asks for a name, appending the function's extension to a
 * chosen path and title, the folder of a path for a temporary file, the function a table pointer
 * belongs to, and two file messages. The helper IsSeparator decides where a file name begins, and
 * Cut turns snprintf's result into the length actually left in the buffer. Nothing is kept between
 * calls; every function works only on the caller's buffers.
 */
#include "setup/setup_names.h"

#include <cstdio>
#include <cstring>

#include "link/link_state.h"
#include "model/param_tables.h"
#include "setup/setup_file.h"

namespace {

// Each literal ends with the list's second NUL.
constexpr char SaveDualMono[] = "QIV-72 Dual Mono Configuration Data (*.c72)\0*.c72\0";
constexpr char SaveStereo[] = "QIV-72 Stereo Configuration Data (*.s72)\0*.s72\0";
constexpr char SaveAnalyser[] = "QIV-72 Analyser Configuration Data (*.a72)\0*.a72\0";
// The open filters add an "All Files" pair, so a file of any kind can be picked; whether it is a
// setup is decided later from its first line.
constexpr char OpenDualMono[] = "QIV-72 Dual Mono Configuration Data (*.c72)\0*.c72\0All Files (*.*)\0*.*\0";
constexpr char OpenStereo[] = "QIV-72 Stereo Configuration Data (*.s72)\0*.s72\0All Files (*.*)\0*.*\0";
constexpr char OpenAnalyser[] = "QIV-72 Audio Analyser Configuration Data (*.a72)\0*.a72\0All Files (*.*)\0*.*\0";

// The colon counts so that a drive prefix such as "C:name" ends the folder part as well.
bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

// snprintf returns the length it would have written: a negative result gives 0, and a result of
// `size` or more means the text was cut to size - 1 (size 16 and a 30-character message give 15).
int Cut(int n, size_t size) {
    if (n < 0) return 0;
    return static_cast<size_t>(n) >= size ? static_cast<int>(size) - 1 : n;
}

}  // namespace

const char* SetupSaveFilter(int function) {
    switch (function) {
        case FunctionDualMono: return SaveDualMono;
        case FunctionStereo: return SaveStereo;
        case FunctionAnalyser: return SaveAnalyser;
        default: return nullptr;
    }
}

const char* SetupOpenFilter(int function) {
    switch (function) {
        case FunctionDualMono: return OpenDualMono;
        case FunctionStereo: return OpenStereo;
        case FunctionAnalyser: return OpenAnalyser;
        default: return nullptr;
    }
}

bool SetupSaveAsksForName(bool askForName, const char* title) { return askForName || IsNewSetupTitle(title); }

// The scan runs backward from the end and stops at the first separator, so for "C:\dir.x\setup"
// the dot in the folder is never reached and the extension is added, while "setup.bak" is Kept.
ExtensionResult AddSetupExtension(int function, char* path, size_t pathSize, char* title, size_t titleSize) {
    const char* extension = SetupExtension(function);
    const size_t pathLength = strnlen(path, pathSize);
    const size_t titleLength = strnlen(title, titleSize);
    // Both strings must be terminated inside their buffers; a function without an extension also
    // gives TooLong, so neither buffer changes.
    if (extension == nullptr || pathLength >= pathSize || titleLength >= titleSize) return ExtensionResult::TooLong;
    for (size_t i = pathLength; i > 0 && !IsSeparator(path[i - 1]); --i)
        if (path[i - 1] == '.') return ExtensionResult::Kept;
    const size_t add = std::strlen(extension);
    // Both fits are checked before either copy, so the path can never be extended while the title
    // is not; each copy takes the terminator along (add + 1).
    if (pathLength + add >= pathSize || titleLength + add >= titleSize) return ExtensionResult::TooLong;
    std::memcpy(path + pathLength, extension, add + 1);
    std::memcpy(title + titleLength, extension, add + 1);
    return ExtensionResult::Added;
}

bool CopySetupText(char* out, size_t size, const char* text) {
    if (size == 0) return false;
    // strnlen stops at `size`; n == size means no terminator within the buffer's reach, so size -
    // 1 characters are copied and false returned.
    const size_t n = strnlen(text, size);
    const bool fits = n < size;
    const size_t copied = fits ? n : size - 1;
    std::memcpy(out, text, copied);
    out[copied] = '\0';
    return fits;
}

bool SetupFolderOf(const char* path, char* out, size_t size) {
    const char* end = nullptr;  // one past the last separator
    for (const char* p = path; *p != '\0'; ++p)
        if (IsSeparator(*p)) end = p + 1;
    if (end == nullptr) return CopySetupText(out, size, ".");
    // The folder keeps its trailing separator: "dir/a.c72" gives "dir/", which needs a `size` of
    // at least 5.
    const size_t n = static_cast<size_t>(end - path);
    if (n >= size) return false;
    std::memcpy(out, path, n);
    out[n] = '\0';
    return true;
}

// Compares pointers with each function's table, so a copy of a table, even with equal contents,
// gives 0; a null table never matches.
int SetupFunctionOfTable(const ParamTables& tables, const ParamDesc* table) {
    for (int f = FunctionDualMono; f <= FunctionAnalyser; ++f)
        if (table != nullptr && table == TableByNumber(tables, f)) return f;
    return FunctionNone;
}

int FormatSetupNotFound(const char* path, char* out, size_t size) {
    return Cut(std::snprintf(out, size, "File %s not found.", path), size);
}

int FormatSetupNotWritten(const char* path, char* out, size_t size) {
    return Cut(std::snprintf(out, size, "File %s cannot be written.\nThe setup is not saved.", path), size);
}
