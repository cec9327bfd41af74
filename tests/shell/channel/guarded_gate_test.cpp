// The gate's lock serialises resolving with every other use of the gate: while one thread holds
// the lock to read a grant table, a call being resolved on another thread waits for it.

#include "shell/channel/guarded_gate.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace shell::channel {
namespace {

using namespace std::chrono_literals;

access::AccessGate gate_with_one_grant() {
    access::AccessGrants grants;
    grants.allowed_grants["plugin:window|close"] = {access::GrantEntry{.scope_key = 7,
                                                                       .window_patterns = {"main"},
                                                                       .webview_patterns = {},
                                                                       .origin = access::LocalGrantOrigin{}}};
    return access::AccessGate(access::CatalogueMap{}, std::move(grants));
}

TEST(GuardedGate, ResolveWaitsWhileAnotherThreadReadsAGrantTableUnderTheLock) {
    const access::AccessGate gate = gate_with_one_grant();
    std::mutex lock;
    const GuardedGate guarded(gate, lock);

    std::atomic<bool> started{false};
    std::atomic<bool> answered{false};
    std::optional<std::vector<access::GrantEntry>> answer;

    std::unique_lock reader(lock);
    std::thread resolver([&] {
        started = true;
        answer = guarded.resolve("plugin:window|close", "main", "main", access::LocalOrigin{});
        answered = true;
    });
    while (!started) {
        std::this_thread::yield();
    }
    // The reader's turn, while it holds the lock. The pause only gives a resolve that ignored the
    // lock the time to finish; one that takes the lock cannot finish before the unlock below,
    // however long this takes.
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(answered) << "resolve ran while another thread held the gate's lock";
    reader.unlock();
    resolver.join();

    ASSERT_TRUE(answer.has_value());
    ASSERT_EQ(answer->size(), 1u);
    EXPECT_EQ(answer->front().scope_key, 7u);
}

}  // namespace
}  // namespace shell::channel
