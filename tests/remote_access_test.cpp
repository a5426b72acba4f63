// Who gets in to the web remote: tokens from files and requests, the
// cookie, the Origin rule and the slowing down of guessers.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "remote/access.h"

namespace {

// Fills the bytes from a counter that is static, so it keeps running across calls and across tests
// (the TokenStore fixture below uses it too); each call starts where the last one stopped, so
// successive tokens are built from different runs of bytes, and it always reports success.
bool CountingFill(uint8_t* bytes, size_t size) {
    static uint8_t next = 0;
    for (size_t i = 0; i < size; ++i) bytes[i] = next++;
    return true;
}
// A fill that always fails, so NewToken must return false rather than make a token without its
// random bytes.
bool NoRandomness(uint8_t*, size_t) { return false; }

// Each of the twenty tokens must be 32 characters from the URL-safe alphabet, and
// TokenFromFileText must read it back from the first line alone, dropping the CRLF and the "second
// line" after it.
TEST(RemoteAccess, TokensAreUrlSafeDistinctAndNeedRandomness) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        std::string t;
        ASSERT_TRUE(NewToken(CountingFill, &t));
        EXPECT_EQ(t.size(), 32u);
        EXPECT_EQ(t.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos);
        seen.insert(t);
        std::string back, why;
        EXPECT_TRUE(TokenFromFileText(t + "\r\nsecond line", &back, &why)) << why;
        EXPECT_EQ(back, t);
    }
    // Twenty calls give twenty different tokens, which holds because CountingFill hands every call
    // a different run of bytes.
    EXPECT_EQ(seen.size(), 20u);
    std::string t;
    EXPECT_FALSE(NewToken(NoRandomness, &t));

    // Each refused text must also come with a non-empty reason: empty, too short, blanks inside,
    // or a percent sign.
    for (const char* bad : {"", "short", "   with blank inside 1234567890", "percent%20encoded-1234567890"}) {
        std::string token, why;
        EXPECT_FALSE(TokenFromFileText(bad, &token, &why)) << bad;
        EXPECT_FALSE(why.empty());
    }
}

TEST(RemoteAccess, RolesAndWhereARequestCarriesItsToken) {
    // A role needs an exact match: one character shorter or longer, or a mere prefix, gives
    // AccessRole::None.
    const AccessTokens tokens{"control-token-0123456789", "view-token-0123456789ab"};
    EXPECT_EQ(RoleOf(tokens, "control-token-0123456789"), AccessRole::Control);
    EXPECT_EQ(RoleOf(tokens, "view-token-0123456789ab"), AccessRole::View);
    for (const char* wrong : {"", "control-token-012345678", "control-token-01234567890", "view-token"})
        EXPECT_EQ(RoleOf(tokens, wrong), AccessRole::None) << wrong;
    // An empty view token must not let an empty presented token in as View.
    EXPECT_EQ(RoleOf(AccessTokens{"control-token-0123456789", ""}, ""), AccessRole::None);

    // Where TokenOfRequest finds the token: a Bearer authorization, the query's token parameter at
    // any position and ahead of a cookie that also carries one, or the qiv72_token cookie among
    // others; a cookie with a longer name, a Basic authorization and a parameter named tokens all
    // give None.
    struct Case {
        const char *target, *cookie, *authorization;
        TokenSource source;
        const char* token;
    } cases[] = {
        {"/api/units", "", "Bearer abc", TokenSource::Bearer, "abc"},
        {"/?token=q1&x=2", "qiv72_token=c1", "", TokenSource::Query, "q1"},
        {"/?x=2&token=q2", "", "", TokenSource::Query, "q2"},
        {"/", "theme=dark; qiv72_token=c2", "", TokenSource::Cookie, "c2"},
        {"/", "qiv72_token_old=c3", "Basic xyz", TokenSource::None, ""},
        {"/?tokens=q3", "", "", TokenSource::None, ""},
    };
    for (const Case& c : cases) {
        const PresentedToken p = TokenOfRequest(c.target, c.cookie, c.authorization);
        EXPECT_EQ(p.source, c.source) << c.target;
        EXPECT_EQ(p.token, c.token) << c.target;
    }
    // Only the token parameter and its separator go; the '?' goes too when nothing is left, so
    // "/panel?x=1&token=abc&y=2" becomes "/panel?x=1&y=2".
    EXPECT_EQ(TargetWithoutToken("/?token=abc"), "/");
    EXPECT_EQ(TargetWithoutToken("/panel?x=1&token=abc&y=2"), "/panel?x=1&y=2");
    EXPECT_EQ(TargetWithoutToken("/live"), "/live");
    // HttpOnly keeps page scripts from reading the cookie, and SameSite=Strict keeps requests
    // started by other sites from carrying it.
    const std::string cookie = SessionCookie("abc");
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
}

// An empty Origin (curl, scripts) is allowed; otherwise the origin's host and port must equal the
// Host, under http or https; "null", another port, and an empty Host are refused.
TEST(RemoteAccess, OnlyPagesOfThisServerMayUseABrowsersCredentials) {
    EXPECT_TRUE(OriginAllowed("", "127.0.0.1:8072"));  // curl, scripts
    EXPECT_TRUE(OriginAllowed("http://127.0.0.1:8072", "127.0.0.1:8072"));
    EXPECT_TRUE(OriginAllowed("https://studio-pc:8072", "studio-pc:8072"));
    EXPECT_FALSE(OriginAllowed("http://evil.example", "127.0.0.1:8072"));
    EXPECT_FALSE(OriginAllowed("http://127.0.0.1:9000", "127.0.0.1:8072"));
    EXPECT_FALSE(OriginAllowed("null", "127.0.0.1:8072"));
    EXPECT_FALSE(OriginAllowed("http://127.0.0.1:8072", ""));
}

TEST(RemoteAccess, GuessingCostsTimePerAddress) {
    TokenThrottle throttle;
    int64_t now = 1000;
    for (int i = 0; i < TokenThrottle::FreeFailures; ++i) {
        ASSERT_TRUE(throttle.Allowed("10.0.0.9", now));
        throttle.Failed("10.0.0.9", now);
    }
    EXPECT_FALSE(throttle.Allowed("10.0.0.9", now + 10));
    EXPECT_TRUE(throttle.Allowed("10.0.0.8", now + 10)) << "another address is not slowed";
    EXPECT_TRUE(throttle.Allowed("10.0.0.9", now + TokenThrottle::PenaltyMs));
    throttle.Failed("10.0.0.9", now + TokenThrottle::PenaltyMs);
    EXPECT_FALSE(throttle.Allowed("10.0.0.9", now + TokenThrottle::PenaltyMs + 10)) << "each new failure waits again";
    throttle.Succeeded("10.0.0.9");
    EXPECT_TRUE(throttle.Allowed("10.0.0.9", now + TokenThrottle::PenaltyMs + 10));
    // A flood of addresses cannot make the table forget a guesser forever
    // without it having to start over: the oldest entries make room.
    for (int i = 0; i < 2 * TokenThrottle::Addresses; ++i) throttle.Failed("a" + std::to_string(i), now + 100 + i);
    // After the flood, all at one moment, a fresh address still collects its free failures and is
    // refused one millisecond later.
    for (int i = 0; i < TokenThrottle::FreeFailures; ++i) throttle.Failed("10.0.0.7", now + 1000);
    EXPECT_FALSE(throttle.Allowed("10.0.0.7", now + 1001));
}

}  // namespace

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "remote/token_store.h"
#include "tests/test_support.h"

namespace {

// The environment the token store sees: a name not in the map gives null, as getenv does, and each
// SetUp resets it to HOME alone.
std::map<std::string, std::string> Environment;
const char* FakeEnv(const char* name) {
    const auto it = Environment.find(name);
    return it == Environment.end() ? nullptr : it->second.c_str();
}

// Each test gets a fresh folder from mkdtemp as HOME; mkdtemp fills in the template in place, and
// dir_ copies it before the array goes out of scope.
class TokenStore : public ::testing::Test {
protected:
    void SetUp() override {
        char t[] = "/tmp/qiv72_tokens.XXXXXX";
        dir_ = mkdtemp(t);
        Environment = {{"HOME", dir_}};
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // The fake environment, the counting fill, and a flag that chooses the Windows folder rules.
    TokenStoreSeams Seams(bool windows = false) const { return {FakeEnv, CountingFill, windows}; }
    std::string dir_;
};

// With no files given, the first load makes the control and view tokens under HOME/.config/qiv72,
// each followed by a newline, with the control file readable by its owner alone; the second load
// returns the same pair, and RenewTokens replaces the control token and rewrites its file.
TEST_F(TokenStore, MadeOnceForTheUserAloneAndKeptForBookmarks) {
    AccessTokens first, second;
    std::string error;
    ASSERT_TRUE(LoadTokens(Seams(), {}, &first, &error)) << error;
    const std::string file = dir_ + "/.config/qiv72/token";
    EXPECT_EQ(ReadText(file), first.control + "\n");
    EXPECT_EQ(ReadText(dir_ + "/.config/qiv72/view-token"), first.view + "\n");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(LoadTokens(Seams(), {}, &second, &error)) << error;
    EXPECT_EQ(second.control, first.control);
    EXPECT_EQ(second.view, first.view);
    EXPECT_NE(first.control, first.view);

    ASSERT_TRUE(RenewTokens(Seams(), &second, &error)) << error;
    EXPECT_NE(second.control, first.control);
    EXPECT_EQ(ReadText(file), second.control + "\n");

    // XDG_CONFIG_HOME takes the place of HOME/.config, and with the Windows flag APPDATA gives a
    // QIV-72 folder.
    Environment["XDG_CONFIG_HOME"] = dir_ + "/xdg";
    EXPECT_EQ(TokenFolder(Seams()), dir_ + "/xdg/qiv72");
    Environment["APPDATA"] = "C:/Users/Jürgen/AppData/Roaming";
    EXPECT_EQ(TokenFolder(Seams(true)), "C:/Users/Jürgen/AppData/Roaming/QIV-72");
}

// Given files win and nothing is made; QIV72_TOKEN fills an empty control path; a missing file is
// named in the error, a short token names the minimum of 16, the same file for both roles is
// refused, and with no environment at all the error points to --token-file.
TEST_F(TokenStore, TheUsersOwnTokenWinsAndABadOneIsNamed) {
    std::ofstream(dir_ + "/mine") << "studio-b-control-token-1\n";
    std::ofstream(dir_ + "/mine-view") << "studio-b-view-token-0001\n";
    AccessTokens tokens;
    std::string error;
    ASSERT_TRUE(LoadTokens(Seams(), {dir_ + "/mine", dir_ + "/mine-view"}, &tokens, &error)) << error;
    EXPECT_EQ(tokens.control, "studio-b-control-token-1");
    EXPECT_EQ(tokens.view, "studio-b-view-token-0001");
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/.config/qiv72/token")) << "nothing made that was not needed";

    Environment["QIV72_TOKEN"] = "from-the-environment-1";
    ASSERT_TRUE(LoadTokens(Seams(), {"", dir_ + "/mine-view"}, &tokens, &error)) << error;
    EXPECT_EQ(tokens.control, "from-the-environment-1");

    EXPECT_FALSE(LoadTokens(Seams(), {dir_ + "/missing", ""}, &tokens, &error));
    EXPECT_NE(error.find(dir_ + "/missing"), std::string::npos) << error;
    std::ofstream(dir_ + "/short") << "abc\n";
    EXPECT_FALSE(LoadTokens(Seams(), {dir_ + "/short", ""}, &tokens, &error));
    EXPECT_NE(error.find("at least 16"), std::string::npos) << error;
    EXPECT_FALSE(LoadTokens(Seams(), {dir_ + "/mine", dir_ + "/mine"}, &tokens, &error));
    Environment = {};
    EXPECT_FALSE(LoadTokens(Seams(), {}, &tokens, &error));
    EXPECT_NE(error.find("--token-file"), std::string::npos) << error;
}

}  // namespace
