// Calls are judged by the document that posted them: a remote page that floods the channel while
// it sends the window to the application page never gets the application's answer, neither
// while the navigation is under way nor from calls still in flight when the application page
// commits in its new web process.

#include <atomic>
#include <memory>
#include <chrono>
#include <string>
#include <thread>

#include "e2e/channel_e2e_support.hpp"

namespace qel::e2e::channel {
namespace {

// Keeps 400 calls in flight, counts their answers by kind and reports the counts every 50 ms and
// when the page goes away; after a moment it sets `location` to the application page.
constexpr const char* kFlood = R"js(
const counts = {remote: 0, local: 0, other: 0};
let inFlight = 0;
function one() {
  inFlight++;
  window.__QEL__.invoke('greet', null).then(
    () => { counts.other++; },
    (e) => {
      if (e === 'Command greet not allowed by ACL') counts.remote++;
      else if (e === 'Command greet not found') counts.local++;
      else counts.other++;
    }).finally(() => { inFlight--; });
}
const send = () => navigator.sendBeacon('https://norvela.com/report?name=flood', JSON.stringify(counts));
addEventListener('pagehide', send);
setInterval(send, 50);
setInterval(() => { while (inFlight < 400) one(); }, 0);
setTimeout(() => { location.href = 'https://norvela.com/app'; }, 1500);
)js";

constexpr const char* kArrived = R"js(
await report('arrived', await call('greet', null));
)js";

TEST(ChannelE2E, ARemotePageFloodingWhileItNavigatesToTheAppGetsNoLocalAnswer) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    // The first visit of the application page sends the window to the remote page; the second
    // is where the remote page sends it back.
    auto visits = std::make_shared<std::atomic<int>>(0);
    const std::string first = page("location.href = 'https://other.test/flood';");
    const std::string second = page(kArrived);
    world->server().route("/app", [visits, first, second](const Request&) {
        return Response{.status = 200, .content_type = "text/html; charset=utf-8",
                        .body = (*visits)++ == 0 ? first : second, .headers = {}};
    });
    world->server().route("/flood", serve_html(page(kFlood)));
    RunningQel qel(*world);

    const auto arrived = wait_for_json(*world, qel, "arrived");
    // The application page itself is local.
    EXPECT_EQ(arrived["err"], "Command greet not found");

    std::int64_t remote = 0;
    for (const auto& body : world->server().reports("flood")) {
        const auto counts = nlohmann::json::parse(body);
        EXPECT_EQ(counts["local"], 0) << body;
        EXPECT_EQ(counts["other"], 0) << body;
        remote = std::max<std::int64_t>(remote, counts["remote"]);
    }
    EXPECT_GT(remote, 100) << "the flood did not get going";
    const std::string text = qel.process().stderr_text();
    std::size_t dropped = 0;
    for (auto at = text.find("no longer holds"); at != std::string::npos;
         at = text.find("no longer holds", at + 1)) {
        ++dropped;
    }
    std::printf("remote answers: %lld; calls dropped as from a document the window no longer "
                "holds: %zu\n",
                static_cast<long long>(remote), dropped);
}

// A document under a CSP sandbox has an opaque origin while its address is still the
// application's: the bridge is there and has the key, but its calls are dropped, never answered
// as the application's.
constexpr const char* kSandboxed = R"js(
await report('sandboxed', {own: self.origin, address: location.origin,
                           bridge: typeof window.__QEL__});
call('greet', null).then((r) => report('answered', r));
)js";

TEST(ChannelE2E, ADocumentWithAnOpaqueOriginGetsNoAnswer) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    const std::string html = page(kSandboxed);
    world->server().route("/app", [html](const Request&) {
        return Response{.status = 200, .content_type = "text/html; charset=utf-8", .body = html,
                        .headers = {{"Content-Security-Policy", "sandbox allow-scripts"}}};
    });
    RunningQel qel(*world);

    const auto seen = wait_for_json(*world, qel, "sandboxed");
    ASSERT_TRUE(seen.is_object());
    EXPECT_EQ(seen["own"], "null");
    EXPECT_EQ(seen["address"], "https://norvela.com");
    EXPECT_EQ(seen["bridge"], "object");
    // The call is dropped: its line comes, and no answer.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (qel.process().stderr_text().find("origin is opaque") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(qel.process().stderr_text(),
              "page channel: dropped a call: it comes from a document whose origin is opaque\n");
    EXPECT_TRUE(world->server().reports("answered").empty());
}

}  // namespace
}  // namespace qel::e2e::channel
