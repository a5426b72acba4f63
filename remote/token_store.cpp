/*
 * Finds, reads and makes the web remote's two access tokens. LoadTokens picks each token's source
 * in a fixed order: a file the user named, then, for the control token only, the environment
 * variable, then the configuration folder. FolderToken makes a missing folder file from fresh
 * random bytes through NewToken and WriteTokenFile. RenewTokens writes both folder files anew and
 * hands the caller the new pair only once both writes went through. TokenFolder works out the
 * folder from the environment alone, asked through the seams, so the same code runs on each
 * platform and under test.
 */
#include "remote/token_store.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr char ControlFileName[] = "token";
constexpr char ViewFileName[] = "view-token";
// Only the control token is looked up in the environment; the view token has no variable.
constexpr char TokenVariable[] = "QIV72_TOKEN";

// Reads the whole file as raw bytes. It is false only when the file cannot be opened, so an empty
// file gives empty text, and TokenFromFileText decides whether that text is acceptable.
bool ReadFile(const fs::path& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

// Written beside and renamed into place, with permissions for the user
// alone before any byte of the token is in it.
bool WriteTokenFile(const fs::path& path, const std::string& token, std::string* error) {
    // The temporary name sits in the same folder as the target, so the rename stays within one
    // folder. The old file is replaced only once the new one has been written and flushed.
    const fs::path part = path.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        std::error_code ec;
        // The error code is not looked at: where permissions cannot be set, the write still goes
        // ahead.
        fs::permissions(part, fs::perms::owner_read | fs::perms::owner_write, ec);
        if (!out || !(out << token << "\n") || !out.flush()) {
            *error = "cannot write " + part.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    // The stream closed at the end of the block above, before the rename, so the renamed file
    // holds everything that was flushed.
    std::error_code ec;
    fs::rename(part, path, ec);
    if (ec) {
        *error = "cannot write " + path.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// There are two ways to fail, and each error names the file: the file cannot be opened, or
// TokenFromFileText refuses its text, giving the reason in `why`.
bool FromFile(const fs::path& path, std::string* token, std::string* error) {
    std::string text, why;
    if (!ReadFile(path, &text)) {
        *error = "cannot read the token file " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    if (!TokenFromFileText(text, token, &why)) {
        *error = path.string() + ": " + why;
        return false;
    }
    return true;
}

// The folder's file, made with a new token when it does not exist yet.
bool FolderToken(const TokenStoreSeams& seams, const char* name, std::string* token, std::string* error) {
    const std::string folder = TokenFolder(seams);
    if (folder.empty()) {
        *error = seams.windows ? "APPDATA is not set: give --token-file" : "neither XDG_CONFIG_HOME nor HOME is set: give --token-file";
        return false;
    }
    const fs::path path = fs::path(folder) / name;
    std::error_code ec;
    // An existing file is only read, never replaced, even when the token in it is refused.
    if (fs::exists(path, ec)) return FromFile(path, token, error);
    // create_directories makes every missing parent, and it reports no error for a folder that
    // already exists.
    fs::create_directories(folder, ec);
    if (ec) {
        *error = "cannot make " + folder + ": " + ec.message();
        return false;
    }
    if (!NewToken(seams.fill, token)) {
        *error = "the system gave no random bytes for a token";
        return false;
    }
    return WriteTokenFile(path, *token, error);
}

}  // namespace

// XDG_CONFIG_HOME counts only as an absolute path starting with '/'; a relative or empty value
// falls back to HOME. For example, with it unset and HOME=/home/u the folder is
// /home/u/.config/qiv72.
std::string TokenFolder(const TokenStoreSeams& seams) {
    if (seams.windows) {
        const char* appData = seams.getEnv("APPDATA");
        return appData != nullptr && *appData != '\0' ? (fs::path(appData) / "QIV-72").string() : "";
    }
    const char* config = seams.getEnv("XDG_CONFIG_HOME");
    if (config != nullptr && *config == '/') return (fs::path(config) / "qiv72").string();
    const char* home = seams.getEnv("HOME");
    return home != nullptr && *home != '\0' ? (fs::path(home) / ".config" / "qiv72").string() : "";
}

// The control token is settled before the view token, so the first source that fails is the one
// named in the error. On failure `tokens` may already be partly filled.
bool LoadTokens(const TokenStoreSeams& seams, const TokenOptions& options, AccessTokens* tokens, std::string* error) {
    const char* fromEnvironment = seams.getEnv(TokenVariable);
    std::string why;
    if (!options.tokenFile.empty()) {
        if (!FromFile(options.tokenFile, &tokens->control, error)) return false;
    } else if (fromEnvironment != nullptr && *fromEnvironment != '\0') {
        if (!TokenFromFileText(fromEnvironment, &tokens->control, &why)) {
            *error = std::string(TokenVariable) + ": " + why;
            return false;
        }
    } else if (!FolderToken(seams, ControlFileName, &tokens->control, error)) {
        return false;
    }
    if (!options.viewTokenFile.empty()) {
        if (!FromFile(options.viewTokenFile, &tokens->view, error)) return false;
    } else if (!FolderToken(seams, ViewFileName, &tokens->view, error)) {
        return false;
    }
    // This runs after both tokens are loaded, so it also covers tokens made fresh in the folder
    // and ones given by the user.
    if (tokens->view == tokens->control) {
        *error = "the view token must differ from the control token";
        return false;
    }
    return true;
}

// Both new tokens are made before any file is touched, and `tokens` is assigned only after both
// files are written.
bool RenewTokens(const TokenStoreSeams& seams, AccessTokens* tokens, std::string* error) {
    const std::string folder = TokenFolder(seams);
    AccessTokens fresh;
    if (folder.empty() || !NewToken(seams.fill, &fresh.control) || !NewToken(seams.fill, &fresh.view)) {
        *error = "no folder or no random bytes for new tokens";
        return false;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!WriteTokenFile(fs::path(folder) / ControlFileName, fresh.control, error) ||
        !WriteTokenFile(fs::path(folder) / ViewFileName, fresh.view, error))
        return false;
    *tokens = fresh;
    return true;
}
