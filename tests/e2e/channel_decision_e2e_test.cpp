// The decision table of the page channel in the real qel window: the same calls from the
// application page, from another path on the maker's host (both local), and from another host,
// another port, plain http and the local protocol's ".localhost" name (all remote).

#include <map>
#include <string>
#include <vector>

#include "e2e/channel_e2e_support.hpp"

namespace qel::e2e::channel {
namespace {

// The pages in the order the window visits them: each runs the calls, reports, and moves the
// window on to the next one by setting `location`.
const std::vector<std::string> kChain = {
    "https://norvela.com/app",
    "https://norvela.com/some/other/page?x=1",
    "https://other.test/probe",
    "https://norvela.com:8443/probe",
    "http://norvela.com/probe",
    // The local protocol's name under ".localhost" is whatever listens on the loopback.
    "http://qel.localhost/probe",
};

constexpr const char* kSuite = R"js(
const chain = CHAIN;
const calls = [
  ['plugin:window|set_title', {title: 'x'}],
  ['plugin:webview|print', null],
  ['plugin:tray|new', null],
  ['plugin:nosuchgroup|x', null],
  ['plugin:', null],
  ['plugin:window', null],
  ['plugin:channel|fetch', {id: 3}],
  ['plugin:channel|fetch', null],
  ['plugin:channel|fetch|more', null],
  ['greet', {who: 'me'}],
  ['plugin', null],
  ['nul\u0000inside', null],
  ['half a pair \ud83d', null],
  [42, null],
];
const results = [];
// The report names each command in well-formed text, as the host reads it.
for (const [cmd, args] of calls) {
  const result = await call(cmd, args);
  if (typeof cmd === 'string') result.cmd = cmd.toWellFormed();
  results.push(result);
}
const here = chain.indexOf(location.href);
await report('suite', {href: location.href, results: results});
if (here >= 0 && here + 1 < chain.length) location.href = chain[here + 1];
)js";

std::string acl(const std::string& command) { return "Command " + command + " not allowed by ACL"; }

std::map<std::string, std::string> expected_errors(bool local) {
    std::map<std::string, std::string> out;
    for (const char* command :
         {"plugin:window|set_title", "plugin:webview|print", "plugin:tray|new",
          "plugin:nosuchgroup|x", "plugin:", "plugin:window", "plugin:channel|fetch|more"}) {
        out[command] = acl(command);
    }
    out["greet"] = local ? "Command greet not found" : acl("greet");
    out["plugin"] = local ? "Command plugin not found" : acl("plugin");
    // The command comes back whole, NUL and all.
    const std::string nul("nul\0inside", 10);
    out[nul] = local ? "Command " + nul + " not found" : acl(nul);
    // Half a surrogate pair is carried as U+FFFD.
    const std::string half = "half a pair \xef\xbf\xbd";
    out[half] = local ? "Command " + half + " not found" : acl(half);
    return out;
}

TEST(ChannelE2E, DecisionTableHoldsFromLocalAndRemotePages) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    nlohmann::json chain = kChain;
    std::string suite = kSuite;
    suite.replace(suite.find("CHAIN"), 5, chain.dump());
    const auto html = page(suite);
    for (const char* path : {"/app", "/some/other/page", "/probe"}) {
        world->server().route(path, serve_html(html));
    }
    RunningQel qel(*world);

    for (std::size_t i = 0; i < kChain.size(); ++i) {
        const auto report = wait_for_json(*world, qel, "suite", 60s, i + 1);
        ASSERT_TRUE(report.is_object());
        const std::string href = report["href"];
        SCOPED_TRACE(href);
        EXPECT_EQ(href, kChain[i]);
        const bool local = i < 2;
        auto errors = expected_errors(local);
        std::size_t fetches = 0;
        for (const auto& result : report["results"]) {
            if (result["cmd"] == 42) {
                // Not a call's form: answered, whatever the origin.
                EXPECT_EQ(result["err"], "invalid call: the command is not a string");
                continue;
            }
            const std::string command = result["cmd"];
            SCOPED_TRACE(command);
            // Every call fails, and with a plain string.
            ASSERT_TRUE(result.contains("err")) << result.dump();
            EXPECT_EQ(result["type"], "string");
            if (command == "plugin:channel|fetch") {
                // The data-channel fetch passes from every origin; no channel exists.
                EXPECT_EQ(result["err"], fetches++ == 0 ? "channel 3 not found" : "channel not found");
                continue;
            }
            EXPECT_EQ(result["err"], errors.at(command));
        }
        EXPECT_EQ(fetches, 2u);
    }
    // The window never wrote a drop line: every call here carried the run's key.
    EXPECT_EQ(qel.process().stderr_text().find("page channel"), std::string::npos)
        << qel.process().stderr_text();
}

}  // namespace
}  // namespace qel::e2e::channel
