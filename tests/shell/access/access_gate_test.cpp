/*
 * Tests how AccessGate resolves a command call, with its window and webview labels and its origin,
 * to the grant entries that allow it. Helpers build local and remote origins and grant entries.
 * GrantedGate builds one gate with allowances and denials for several commands. The tests cover
 * label patterns, origin patterns, precedence of denials, whole-string command names, per-key
 * scope state tables and a moved gate.
 */
#include "shell/access/access_gate.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shell::access {
namespace {

// A text that does not parse fails the test and yields a default Url, so the test can go on.
url::Url address(std::string_view text) {
    auto parsed = url::parse(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed.value_or(url::Url{});
}

const CallOrigin kLocal = LocalOrigin{};
CallOrigin remote(std::string_view text) { return RemoteOrigin{.address = address(text)}; }

GrantEntry local_grant(ScopeKey key, std::vector<std::string> windows,
                       std::vector<std::string> webviews = {}) {
    return GrantEntry{.scope_key = key,
                      .window_patterns = std::move(windows),
                      .webview_patterns = std::move(webviews),
                      .origin = LocalGrantOrigin{}};
}

GrantEntry remote_grant(ScopeKey key, std::string pattern, std::vector<std::string> windows) {
    return GrantEntry{.scope_key = key,
                      .window_patterns = std::move(windows),
                      .webview_patterns = {},
                      .origin = RemoteGrantOrigin{.address_pattern = std::move(pattern)}};
}

// A refused call gives an empty key list, so comparing it with the expected keys fails plainly.
std::vector<ScopeKey> keys_of(const std::optional<std::vector<GrantEntry>>& entries) {
    std::vector<ScopeKey> keys;
    for (const auto& entry : entries.value_or(std::vector<GrantEntry>{})) {
        keys.push_back(entry.scope_key);
    }
    return keys;
}

// Even with a catalogue present, empty grants refuse every command from either origin, including
// an empty name and a bare prefix.
TEST(EmptyAccessGate, RefusesEverythingAndHoldsNothing) {
    CatalogueMap catalogues;
    (void)insert_catalogue(catalogues, "core", CommandCatalog{});
    const AccessGate gate(std::move(catalogues), AccessGrants{});
    for (const char* command : {"plugin:window|close", "plugin:fetch|data", "greet", "", "plugin:"}) {
        EXPECT_FALSE(gate.resolve(command, "main", "main", kLocal)) << command;
        EXPECT_FALSE(gate.resolve(command, "main", "main", remote("https://elsewhere.example/")))
            << command;
    }
    EXPECT_FALSE(gate.own_catalogue());
    EXPECT_TRUE(gate.allowed_grants().empty());
    EXPECT_TRUE(gate.denied_grants().empty());
    EXPECT_TRUE(gate.command_scopes().empty());
    EXPECT_TRUE(gate.global_scopes().empty());
    EXPECT_TRUE(gate.command_scope_states().empty());
    EXPECT_TRUE(gate.global_scope_state().empty());
    EXPECT_EQ(gate.catalogues().size(), 1u);
}

class GrantedGate : public ::testing::Test {
protected:
    // Scope keys 1 to 9 each mark one entry, so tests can tell which entries granted. Only keys 1
    // and 9 get command scopes, and 9 belongs to a denial.
    static AccessGate make() {
        AccessGrants grants;
        // Entry 3's "*" fits any window label, so it grants every local call to this command.
        grants.allowed_grants["plugin:window|close"] = {local_grant(1, {"main"}),
                                                        local_grant(2, {"other"}, {"main-*"}),
                                                        local_grant(3, {"*"})};
        grants.allowed_grants["plugin:window|title"] = {
            remote_grant(4, "https://partner.example/*", {"main"})};
        grants.allowed_grants["plugin:app|version"] = {local_grant(5, {"main"}),
                                                       remote_grant(6, "https://*", {"main"})};
        // This denial's window pattern names no window used by the tests, so it can refuse only if
        // denials ignore labels.
        grants.denied_grants["plugin:app|version"] = {
            remote_grant(7, "https://blocked.example/*", {"no-such-window"})};
        grants.allowed_grants["plugin:app|name"] = {local_grant(8, {"main"})};
        grants.denied_grants["plugin:app|name"] = {local_grant(9, {"elsewhere"})};
        grants.command_scopes[9] = ScopeRecord{};
        grants.command_scopes[1] = ScopeRecord{};
        grants.own_catalogue = true;
        return AccessGate(CatalogueMap{}, std::move(grants));
    }
    const AccessGate gate_ = make();
};

TEST_F(GrantedGate, AnswersTheGrantingEntriesInStoredOrder) {
    // Entry 2 drops out: "main" fits neither its window pattern "other" nor its webview pattern
    // "main-*", which needs the hyphen.
    EXPECT_EQ(keys_of(gate_.resolve("plugin:window|close", "main", "main", kLocal)),
              (std::vector<ScopeKey>{1, 3}));
    // Window pattern or webview pattern: entry 2 fits by its webview pattern alone.
    EXPECT_EQ(keys_of(gate_.resolve("plugin:window|close", "settings", "main-panel", kLocal)),
              (std::vector<ScopeKey>{2, 3}));
}

TEST(AccessGateLabels, MustFitOneOfThePatterns) {
    AccessGrants grants;
    grants.allowed_grants["cmd"] = {local_grant(1, {"main"}, {"side"})};
    const AccessGate gate(CatalogueMap{}, std::move(grants));
    EXPECT_TRUE(gate.resolve("cmd", "main", "x", kLocal));
    EXPECT_TRUE(gate.resolve("cmd", "x", "side", kLocal));
    EXPECT_FALSE(gate.resolve("cmd", "x", "y", kLocal));
    // A window label of "side" and a webview label of "main": each label is matched only against
    // its own pattern list, so neither fits.
    EXPECT_FALSE(gate.resolve("cmd", "side", "main", kLocal));  // each list against its own label
}

TEST_F(GrantedGate, LocalEntriesServeOnlyLocalCallsAndRemoteOnlyFittingAddresses) {
    // Entry 3 fits every window, yet it is a local grant, so a remote call is still refused.
    EXPECT_FALSE(gate_.resolve("plugin:window|close", "main", "main", remote("https://norvela.com/app")));
    EXPECT_FALSE(gate_.resolve("plugin:window|title", "main", "main", kLocal));
    EXPECT_EQ(keys_of(gate_.resolve("plugin:window|title", "main", "main",
                                    remote("https://partner.example/page"))),
              (std::vector<ScopeKey>{4}));
    EXPECT_FALSE(gate_.resolve("plugin:window|title", "main", "main", remote("https://partner.example.evil/")));
    EXPECT_FALSE(gate_.resolve("plugin:window|title", "main", "main", remote("http://partner.example/page")));
}

TEST_F(GrantedGate, AFittingDenialWinsWhateverTheLabels) {
    // The denial's window pattern fits nothing, yet it refuses: labels play no part in a denial.
    EXPECT_FALSE(gate_.resolve("plugin:app|version", "main", "main", remote("https://blocked.example/x")));
    // Entry 8 fits, but the local denial with window "elsewhere" still refuses, because denials
    // ignore labels.
    EXPECT_FALSE(gate_.resolve("plugin:app|name", "main", "main", kLocal));
    // A denial whose origin does not fit refuses nothing.
    EXPECT_EQ(keys_of(gate_.resolve("plugin:app|version", "main", "main", remote("https://fine.example/"))),
              (std::vector<ScopeKey>{6}));
    // A local call fits neither the remote denial nor remote entry 6, so only local entry 5
    // grants.
    EXPECT_EQ(keys_of(gate_.resolve("plugin:app|version", "main", "main", kLocal)),
              (std::vector<ScopeKey>{5}));
}

TEST_F(GrantedGate, CommandsMatchAsWholeStrings) {
    for (const char* command : {"plugin:window|clos", "plugin:window|close|x", "plugin:window|Close",
                                "window|close", "close"}) {
        EXPECT_FALSE(gate_.resolve(command, "main", "main", kLocal)) << command;
    }
}

TEST_F(GrantedGate, OneEmptyStateTablePerCommandScopeKey) {
    std::vector<ScopeKey> keys;
    for (const auto& [key, table] : gate_.command_scope_states()) {
        keys.push_back(key);
        EXPECT_TRUE(table.empty());
    }
    // Expected in ascending order, though key 9 was inserted before key 1.
    EXPECT_EQ(keys, (std::vector<ScopeKey>{1, 9}));
    EXPECT_TRUE(gate_.own_catalogue());
}

TEST_F(GrantedGate, MovedGateAnswersTheSame) {
    AccessGate moved = make();
    // The gate is built separately so that moving it leaves the fixture's gate untouched.
    const AccessGate target = std::move(moved);
    EXPECT_EQ(keys_of(target.resolve("plugin:window|close", "main", "main", kLocal)),
              (std::vector<ScopeKey>{1, 3}));
    EXPECT_EQ(target.command_scope_states().size(), 2u);
}

}  // namespace
}  // namespace shell::access
