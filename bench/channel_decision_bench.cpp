// Host-side cost of one page call: from the message text the webview hands over to the answer,
// without the webview. The round trip through a real page is measured by channel_round_trip.

#include "shell/channel/builtin_groups.hpp"
#include "shell/channel/page_call.hpp"
#include "shell/channel/reply_envelope.hpp"

#include <benchmark/benchmark.h>

#include <mutex>
#include <string>

namespace {

using namespace shell::channel;

// Owns everything a channel decision reads; the constructor body runs after the members are built,
// so the registry exists before the built-in groups are registered, and the registration result is
// discarded.
struct Host {
    Host() { (void)register_builtin_groups(registry, {}); }
    InvokeKey key = InvokeKey::draw();
    shell::url::Url base = *shell::url::parse("https://norvela.com/");
    shell::access::AccessGate gate{{}, {}};
    std::mutex lock;
    CommandRegistry registry;
    CommandHandler handler = default_command_handler();
    // Builds the ChannelHost from this Host's members, so the Host must stay alive while the
    // returned value is used.
    ChannelHost view() {
        return ChannelHost{.key = key, .gate = GuardedGate(gate, lock), .registry = registry,
                           .builder_handler = handler};
    }
};

// The document a webview holds once `page` committed.
DocumentTracker committed(const Host& host, const char* page) {
    DocumentTracker tracker(OriginRules{.base_address = host.base, .custom_protocols = {}});
    tracker.load_committed(page);
    return tracker;
}

void answer(benchmark::State& state, const char* page, const char* command) {
    Host host;
    const auto channel = host.view();
    const auto tracker = committed(host, page);
    const std::string& origin = tracker.current()->origin_text;
    const std::string text = host.key.text() + origin + " " + origin + " " +
                             nlohmann::json::array({command, {{"n", 1}}}).dump();
    for (auto _ : state) {
        auto outcome = answer_page_message({.posted_text = text, .document = tracker.current(),
                                            .window_label = "main", .webview_label = "main"},
                                           channel);
        // std::get throws if the outcome is not a Reply, so each command benchmarked through
        // answer() must get a Reply; encoding is part of the timed cost.
        auto envelope = encode_reply(std::get<Reply>(outcome));
        benchmark::DoNotOptimize(envelope);
    }
}

void BM_RefusedGroupCall(benchmark::State& state) {
    answer(state, "https://norvela.com/app", "plugin:window|set_title");
}
// Same command as the app page case, but from an origin other than the base address.
void BM_PlainCommandFromRemotePage(benchmark::State& state) {
    answer(state, "https://elsewhere.example/app", "greet");
}
void BM_PlainCommandFromAppPage(benchmark::State& state) {
    answer(state, "https://norvela.com/app", "greet");
}
void BM_DataChannelFetch(benchmark::State& state) {
    answer(state, "https://norvela.com/app", "plugin:channel|fetch");
}

void BM_WrongKeyDropped(benchmark::State& state) {
    Host host;
    const auto channel = host.view();
    std::string wrong = host.key.text();
    // Flipping the first character guarantees a different key: "a3…" becomes "03…", and "05…"
    // becomes "15…".
    wrong[0] = wrong[0] == '0' ? '1' : '0';
    const auto tracker = committed(host, "https://norvela.com/app");
    const std::string text = wrong + R"(https://norvela.com https://norvela.com ["greet",null])";
    for (auto _ : state) {
        auto outcome = answer_page_message({.posted_text = text,
                                            .document = tracker.current(),
                                            .window_label = "main", .webview_label = "main"},
                                           channel);
        // Only the decision is timed here; no reply is encoded.
        benchmark::DoNotOptimize(outcome);
    }
}

BENCHMARK(BM_RefusedGroupCall);
BENCHMARK(BM_PlainCommandFromRemotePage);
BENCHMARK(BM_PlainCommandFromAppPage);
BENCHMARK(BM_DataChannelFetch);
BENCHMARK(BM_WrongKeyDropped);

}  // namespace

BENCHMARK_MAIN();
