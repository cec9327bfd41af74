/*
 * Implements the backtrace switch and the two writers fatal reports use; both write straight
 * through write(2) and backtrace_symbols_fd, so they work on the failed-allocation path.
 */
#include "shell/runtime/backtrace.hpp"

#include <execinfo.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace shell::runtime {

namespace {

enum class Switch : int { Unread, Off, On };
// Caches the variable's reading; two threads racing on the first call each read it and store what
// they found.
std::atomic<Switch> g_switch{Switch::Unread};

}  // namespace

bool backtraces_requested() {
    Switch state = g_switch.load(std::memory_order_acquire);
    if (state == Switch::Unread) {
        const char* value = std::getenv(kBacktraceVariable.data());
        // Unset, empty and "0" mean off; any other value, such as "1", means on.
        const bool on = value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
        state = on ? Switch::On : Switch::Off;
        g_switch.store(state, std::memory_order_release);
    }
    return state == Switch::On;
}

void write_to_stderr(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            // Any error other than EINTR drops the rest of the text without a word.
            return;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void write_backtrace() {
    std::array<void*, 128> frames{};
    // At most 128 frames are taken; a deeper stack shows only its innermost 128.
    const int count = ::backtrace(frames.data(), static_cast<int>(frames.size()));
    write_to_stderr("stack backtrace:\n");
    ::backtrace_symbols_fd(frames.data(), count, STDERR_FILENO);
}

}  // namespace shell::runtime
