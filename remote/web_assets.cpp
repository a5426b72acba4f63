/*
 * Finds the built-in web files by exact path, and copies them into the server's options: the login
 * page into its own slot, every other file onto the asset list.
 */
#include "remote/web_assets.h"

#include <cstring>
#include <string>

#include "remote/http_server.h"

namespace {
constexpr char LoginPagePath[] = "/login.html";
}  // namespace

const WebAsset* FindWebAsset(const char* path) {
    for (size_t i = 0; i < WebAssetCount; ++i)
        if (std::strcmp(WebAssets[i].path, path) == 0) return &WebAssets[i];
    return nullptr;
}

void UseWebAssets(RemoteServerOptions* options) {
    for (size_t i = 0; i < WebAssetCount; ++i) {
        const WebAsset& a = WebAssets[i];
        // A sized copy, so NUL bytes inside a file are kept.
        std::string body(reinterpret_cast<const char*>(a.data), a.size);
        if (std::strcmp(a.path, LoginPagePath) == 0) options->loginPage = std::move(body);
        else options->assets.push_back({a.path, a.contentType, std::move(body)});
    }
}
