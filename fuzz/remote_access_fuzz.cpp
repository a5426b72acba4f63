// What a client sends the web remote before its token is known: any bytes
// as the request target, the Cookie and Authorization headers, the Origin
// and Host, and a token file. Nothing may crash, a target without its
// token must carry no token parameter, and only the exact tokens get a role.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "remote/access.h"

namespace {

// Splits the input at NUL bytes into up to five fields.
std::string_view Field(std::string_view& rest) {
    const size_t cut = rest.find('\0');
    const std::string_view f = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view target = Field(rest), cookie = Field(rest), authorization = Field(rest),
                           origin = Field(rest), host = Field(rest);
    const AccessTokens tokens{"control-token-0123456789", "view-token-0123456789abc"};
    const PresentedToken p = TokenOfRequest(target, cookie, authorization);
    const AccessRole role = RoleOf(tokens, p.token);
    if (role == AccessRole::Control && p.token != tokens.control) std::abort();
    if (role == AccessRole::View && p.token != tokens.view) std::abort();
    const std::string cleaned = TargetWithoutToken(target);
    if (TokenOfRequest(cleaned, "", "").source == TokenSource::Query) std::abort();
    (void)OriginAllowed(origin, host);
    std::string token, why;
    if (TokenFromFileText(rest, &token, &why) && token.size() < MinTokenLength) std::abort();
    TokenThrottle throttle;
    throttle.Failed(target, 0);
    (void)throttle.Allowed(target, 1);
    return 0;
}
