// Where the web remote keeps its tokens, so that a tablet's bookmark works
// after a restart: the files "token" and "view-token" in the user's
// configuration folder ($XDG_CONFIG_HOME/qiv72, by default ~/.config/qiv72;
// %APPDATA%\QIV-72 on Windows, beside the window program's settings).
// Made on first use, readable by the user alone. A token can also be given
// as a file of the user's own (its first line) or, for the control token,
// in QIV72_TOKEN.
#pragma once

#include <string>

#include "remote/access.h"

// What the program around the store answers: environment variables and
// randomness. Portable code only asks.
struct TokenStoreSeams {
    // The value of an environment variable, or null when it is not set.
    const char* (*getEnv)(const char* name);
    RandomFill fill;
    bool windows;  // %APPDATA%\QIV-72 instead of the XDG folder
};

// The folder, without creating it; empty when neither variable is set.
std::string TokenFolder(const TokenStoreSeams& seams);

struct TokenOptions {
    std::string tokenFile;      // --token-file
    std::string viewTokenFile;  // --view-token-file
};

// The control token from --token-file, else QIV72_TOKEN, else the folder's
// "token"; the view token from --view-token-file, else the folder's
// "view-token". A folder file that is missing is made (and the folder with
// it); one the user gave must exist. False with a message naming the file.
bool LoadTokens(const TokenStoreSeams& seams, const TokenOptions& options, AccessTokens* tokens, std::string* error);

// New tokens for the folder's files (the window program's "new tokens"
// button): old bookmarks stop working.
bool RenewTokens(const TokenStoreSeams& seams, AccessTokens* tokens, std::string* error);

// The platform's seams: getenv, and the system's random source.
TokenStoreSeams SystemTokenStoreSeams();
