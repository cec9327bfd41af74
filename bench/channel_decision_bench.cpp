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

struct Host {
    Host() { (void)register_builtin_groups(registry, {}); }
    InvokeKey key = InvokeKey::draw();
    shell::url::Url base = *shell::url::parse("https://norvela.com/");
    shell::access::AccessGate gate{{}, {}};
    std::mutex lock;
    CommandRegistry registry;
    CommandHandler handler = default_command_handler();
    ChannelHost view() {
        return ChannelHost{.key = key, .base_address = base, .custom_protocols = {},
                           .gate = GuardedGate(gate, lock), .registry = registry,
                           .builder_handler = handler};
    }
};

void answer(benchmark::State& state, const char* page, const char* command) {
    Host host;
    const auto channel = host.view();
    const std::string text =
        host.key.text() + nlohmann::json::array({command, {{"n", 1}}}).dump();
    for (auto _ : state) {
        auto outcome = answer_page_message({.posted_text = text, .page_address = page,
                                            .window_label = "main", .webview_label = "main"},
                                           channel);
        auto envelope = encode_reply(std::get<Reply>(outcome));
        benchmark::DoNotOptimize(envelope);
    }
}

void BM_RefusedGroupCall(benchmark::State& state) {
    answer(state, "https://norvela.com/app", "plugin:window|set_title");
}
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
    wrong[0] = wrong[0] == '0' ? '1' : '0';
    const std::string text = wrong + R"(["greet",null])";
    for (auto _ : state) {
        auto outcome = answer_page_message({.posted_text = text,
                                            .page_address = "https://norvela.com/app",
                                            .window_label = "main", .webview_label = "main"},
                                           channel);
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
