// The web app's files, built into the program by tools/webgen from web/:
// no file beside the program, no download at run time.
#pragma once

#include <cstddef>

struct WebAsset {
    const char* path;  // "/" for index.html, "/login.html", "/app.js"
    const char* contentType;
    const unsigned char* data;
    size_t size;
};

extern const WebAsset WebAssets[];
extern const size_t WebAssetCount;

// The asset served at `path`, or null.
const WebAsset* FindWebAsset(const char* path);

struct RemoteServerOptions;
// Puts the built-in files into the server's options: web/login.html as the
// page for browsers without a token, every other file for those with one.
void UseWebAssets(RemoteServerOptions* options);
