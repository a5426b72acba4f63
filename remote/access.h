// Who may do what on the web remote: two tokens (one that controls the
// unit, one that only views it), where a request carries its token, the
// cookie a browser keeps it in, the Origin rule for browsers, and the
// slowing down of addresses that guess. Portable and free of any HTTP
// library: the server hands over the few header values it needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class AccessRole { None, View, Control };

struct AccessTokens {
    std::string control;
    std::string view;
};

// A token: 24 random bytes as 32 characters of base64url, safe in a URL, a
// cookie and a file. `fill` writes `size` random bytes; false when the
// system had none to give.
using RandomFill = bool (*)(uint8_t* bytes, size_t size);
inline constexpr size_t TokenRandomBytes = 24;
// Tokens given by the user (a file, QIV72_TOKEN) must be at least this long.
inline constexpr size_t MinTokenLength = 16;
bool NewToken(RandomFill fill, std::string* token);

// The token on the first line of a token file's text, blanks and a CR
// trimmed; false, with the reason, when it is shorter than MinTokenLength
// or holds characters a URL would mangle.
bool TokenFromFileText(std::string_view text, std::string* token, std::string* why);

// The role a presented token has; compared in constant time.
AccessRole RoleOf(const AccessTokens& tokens, std::string_view presented);

// Where a request's token came from.
enum class TokenSource { None, Query, Cookie, Bearer };
struct PresentedToken {
    TokenSource source = TokenSource::None;
    std::string token;
};
// "Authorization: Bearer T" first, then the "token" query parameter of the
// target, then the session cookie.
PresentedToken TokenOfRequest(std::string_view target, std::string_view cookieHeader,
                              std::string_view authorization);
// The target without its "token" parameter: where a login by URL goes
// next, so that the token does not stay in the address bar or the history.
std::string TargetWithoutToken(std::string_view target);
// The Set-Cookie value that keeps a token in the browser; `secure` on a
// TLS server, so that the browser never sends it in plain text.
std::string SessionCookie(const std::string& token, bool secure = false);
inline constexpr char SessionCookieName[] = "qiv72_token";

// A request with an Origin header (every browser's WebSocket and changing
// request) must come from a page of this server: its origin's host and
// port are the Host the browser addressed. Requests without one (curl,
// scripts) pass.
bool OriginAllowed(std::string_view origin, std::string_view host);

// Failed tokens per address: after a few, every further attempt from that
// address within the penalty is refused without looking at the token, so
// that guessing costs time. A fixed table; the oldest address makes room.
class TokenThrottle {
public:
    static constexpr int FreeFailures = 5;
    static constexpr int64_t PenaltyMs = 2000;
    static constexpr int Addresses = 64;

    // Whether a request from `address` may present a token at `nowMs`.
    bool Allowed(std::string_view address, int64_t nowMs) const;
    void Failed(std::string_view address, int64_t nowMs);
    void Succeeded(std::string_view address);

private:
    struct Entry {
        std::string address;
        int failures = 0;
        int64_t lastMs = 0;
    };
    Entry* Find(std::string_view address);
    const Entry* Find(std::string_view address) const;
    Entry entries_[Addresses];
};
