/*
 * Implements the web remote's access rules as pure string work, with no I/O: making and reading
 * tokens, finding the token a request carries, building the session cookie, checking Origin
 * against Host, and throttling addresses that present wrong tokens. A request's token is found by
 * TokenOfRequest and ranked by RoleOf; TokenThrottle is consulted before RoleOf and told the
 * outcome after it, and it keeps its state in a fixed table owned by the caller.
 */
#include "remote/access.h"

#include <algorithm>

namespace {

// The base64url alphabet; NewToken indexes it with 6-bit values, 0 to 63.
constexpr char Base64Url[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr char QueryName[] = "token";
constexpr std::string_view BearerPrefix = "Bearer ";
// A token from outside is kept to what a URL carries unchanged.
bool TokenCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

// Leading blanks and tabs are cut, and trailing ones too, along with a trailing CR, so a token
// file saved with CRLF endings still reads cleanly.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool SameText(std::string_view a, std::string_view b) {
    // Every byte of the longer is looked at, whatever differs first.
    const size_t n = std::max(a.size(), b.size());
    // A length mismatch alone marks a difference; the shorter text is compared as if padded with
    // zero bytes, so "ab" against "abc" still walks all three bytes.
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= x ^ y;
    }
    return diff == 0;
}

// The value of `name` in "a=1&b=2" (no decoding: tokens need none).
bool QueryValue(std::string_view query, std::string_view name, std::string_view* value) {
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        const size_t eq = pair.find('=');
        // A bare "token" with no '=' matches and gives an empty value, which RoleOf then ranks as
        // None.
        if (pair.substr(0, eq) == name) {
            *value = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
            return true;
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return false;
}

bool CookieValue(std::string_view header, std::string_view name, std::string_view* value) {
    while (!header.empty()) {
        const size_t semi = header.find(';');
        const std::string_view pair = Trim(header.substr(0, semi));
        const size_t eq = pair.find('=');
        // Pairs without '=' are skipped, so a cookie attribute-like fragment never matches the
        // name.
        if (eq != std::string_view::npos && pair.substr(0, eq) == name) {
            *value = pair.substr(eq + 1);
            return true;
        }
        if (semi == std::string_view::npos) break;
        header.remove_prefix(semi + 1);
    }
    return false;
}

// "http://host:port" gives "host:port"; an origin that names no host
// ("null" from a file page or a sandbox) gives nothing.
std::string_view OriginHost(std::string_view origin) {
    for (std::string_view scheme : {"http://", "https://"}) {
        if (origin.substr(0, scheme.size()) == scheme) {
            origin.remove_prefix(scheme.size());
            return origin.substr(0, origin.find('/'));
        }
    }
    return {};
}

}  // namespace

bool NewToken(RandomFill fill, std::string* token) {
    uint8_t bytes[TokenRandomBytes];
    if (!fill(bytes, sizeof bytes)) return false;
    token->clear();
    // Each 3 bytes become 24 bits and then four characters, so 24 bytes give 32 characters with no
    // padding; TokenRandomBytes must stay a multiple of 3 or the loop reads past the array.
    for (size_t i = 0; i < sizeof bytes; i += 3) {
        const uint32_t v = static_cast<uint32_t>(bytes[i]) << 16 | static_cast<uint32_t>(bytes[i + 1]) << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) token->push_back(Base64Url[(v >> shift) & 63]);
    }
    return true;
}

bool TokenFromFileText(std::string_view text, std::string* token, std::string* why) {
    // Only the first line counts; later lines, such as a comment, are ignored.
    const std::string_view line = Trim(text.substr(0, text.find('\n')));
    if (line.size() < MinTokenLength) {
        *why = "the token must be at least " + std::to_string(MinTokenLength) + " characters long";
        return false;
    }
    if (!std::all_of(line.begin(), line.end(), TokenCharacter)) {
        *why = "the token may hold only letters, digits and - _ . ~";
        return false;
    }
    token->assign(line);
    return true;
}

AccessRole RoleOf(const AccessTokens& tokens, std::string_view presented) {
    if (presented.empty()) return AccessRole::None;
    // Both comparisons always run, so the time taken does not reveal which token matched; control
    // wins when the two tokens are equal.
    const bool control = !tokens.control.empty() && SameText(presented, tokens.control);
    const bool view = !tokens.view.empty() && SameText(presented, tokens.view);
    return control ? AccessRole::Control : view ? AccessRole::View : AccessRole::None;
}

PresentedToken TokenOfRequest(std::string_view target, std::string_view cookieHeader,
                              std::string_view authorization) {
    PresentedToken p;
    const std::string_view auth = Trim(authorization);
    // The prefix must match exactly, case included, and a bearer header stops the search even if
    // its token is empty.
    if (auth.substr(0, BearerPrefix.size()) == BearerPrefix) {
        p.source = TokenSource::Bearer;
        p.token.assign(Trim(auth.substr(BearerPrefix.size())));
        return p;
    }
    std::string_view value;
    const size_t question = target.find('?');
    if (question != std::string_view::npos && QueryValue(target.substr(question + 1), QueryName, &value)) {
        p.source = TokenSource::Query;
        p.token.assign(value);
        return p;
    }
    if (CookieValue(cookieHeader, SessionCookieName, &value)) {
        p.source = TokenSource::Cookie;
        p.token.assign(value);
    }
    return p;
}

std::string TargetWithoutToken(std::string_view target) {
    const size_t question = target.find('?');
    std::string out(target.substr(0, question));
    if (question == std::string_view::npos) return out;
    std::string_view query = target.substr(question + 1);
    std::string kept;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        // Drops every "token" pair and empty pairs, so "/p?a=1&token=X&&b" gives "/p?a=1&b", and
        // "/p?token=X" gives "/p" with no '?'.
        if (pair.substr(0, pair.find('=')) != QueryName && !pair.empty()) {
            if (!kept.empty()) kept += '&';
            kept.append(pair);
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    if (!kept.empty()) out += "?" + kept;
    return out;
}

std::string SessionCookie(const std::string& token, bool secure) {
    // HttpOnly keeps the token out of page scripts and SameSite=Strict keeps other sites' requests
    // from carrying it.
    return std::string(SessionCookieName) + "=" + token + "; Path=/; HttpOnly; SameSite=Strict" +
           (secure ? "; Secure" : "");
}

bool OriginAllowed(std::string_view origin, std::string_view host) {
    if (origin.empty()) return true;
    const std::string_view from = OriginHost(origin);
    // An origin of "null" or with an unknown scheme gives an empty host and is refused, and so is
    // a request with no Host.
    return !from.empty() && !host.empty() && from == host;
}

TokenThrottle::Entry* TokenThrottle::Find(std::string_view address) {
    for (Entry& e : entries_)
        if (e.failures > 0 && e.address == address) return &e;
    return nullptr;
}
const TokenThrottle::Entry* TokenThrottle::Find(std::string_view address) const {
    return const_cast<TokenThrottle*>(this)->Find(address);
}

bool TokenThrottle::Allowed(std::string_view address, int64_t nowMs) const {
    const Entry* e = Find(address);
    // With FreeFailures 5 and PenaltyMs 2000, after a fifth failure at 10000 ms a request at 11500
    // is refused and one at 12000 passes; refusals do not renew lastMs.
    return e == nullptr || e->failures < FreeFailures || nowMs - e->lastMs >= PenaltyMs;
}

void TokenThrottle::Failed(std::string_view address, int64_t nowMs) {
    Entry* e = Find(address);
    if (e == nullptr) {
        // A new address takes the first free slot (failures 0), or failing that the slot whose
        // last failure is oldest.
        e = &entries_[0];
        for (Entry& candidate : entries_) {
            if (candidate.failures == 0) {
                e = &candidate;
                break;
            }
            if (candidate.lastMs < e->lastMs) e = &candidate;
        }
        e->address.assign(address);
        e->failures = 0;
    }
    ++e->failures;
    e->lastMs = nowMs;
}

void TokenThrottle::Succeeded(std::string_view address) {
    // A slot with no failures is invisible to Find and free for Failed to reuse, so success both
    // forgives the address and releases its slot.
    if (Entry* e = Find(address)) e->failures = 0;
}
