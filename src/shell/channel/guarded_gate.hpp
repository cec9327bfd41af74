#pragma once

// The access gate together with the lock that serialises its use. The gate and the lock belong to
// the shell's application record; this is a view of both, for the channel's decisions.

#include "shell/access/access_gate.hpp"

#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace shell::channel {

class GuardedGate {
public:
    GuardedGate(const access::AccessGate& gate, std::mutex& lock) : gate_(gate), lock_(lock) {}

    // Resolves under the lock; the lock is released before this returns, so no command ever runs
    // under it.
    [[nodiscard]] std::optional<std::vector<access::GrantEntry>> resolve(
        std::string_view command, std::string_view window_label, std::string_view webview_label,
        const access::CallOrigin& origin) const {
        const std::scoped_lock hold(lock_);
        return gate_.resolve(command, window_label, webview_label, origin);
    }

    // Set once when the gate is built and never changed, so it is read without the lock.
    [[nodiscard]] bool own_catalogue() const { return gate_.own_catalogue(); }

private:
    const access::AccessGate& gate_;
    std::mutex& lock_;
};

}  // namespace shell::channel
