/*
 * Rate-limits repeated drop lines with one window per distinct text: drop writes while a window
 * has room and counts the rest, flush summarises and erases windows that have ended, and
 * next_flush tells a timer when to call flush.
 */
#include "shell/channel/drop_line_limit.hpp"

#include <algorithm>

namespace shell::channel {

std::string DropLineLimit::summary(const std::string& line, std::size_t left_out) {
    return line + " (" + std::to_string(left_out) + " more times within a second, left out)";
}

std::vector<std::string> DropLineLimit::drop(std::string_view line, Clock::time_point now) {
    std::vector<std::string> out;
    auto found = windows_.find(line);
    if (found == windows_.end()) {
        found = windows_.emplace(std::string(line), Window{.start = now}).first;
    } else if (now - found->second.start >= kWindow) {
        if (found->second.left_out > 0) out.push_back(summary(found->first, found->second.left_out));
        found->second = Window{.start = now};
    }
    Window& window = found->second;
    if (window.written < kLinesPerWindow) {
        ++window.written;
        out.emplace_back(line);
    } else {
        ++window.left_out;
    }
    return out;
}

std::vector<std::string> DropLineLimit::flush(Clock::time_point now) {
    std::vector<std::string> out;
    for (auto at = windows_.begin(); at != windows_.end();) {
        Window& window = at->second;
        if (now - window.start < kWindow) {
            ++at;
            continue;
        }
        if (window.left_out > 0) out.push_back(summary(at->first, window.left_out));
        // A window that is over holds nothing more: the next drop of its kind starts a new one.
        at = windows_.erase(at);
    }
    return out;
}

std::optional<std::chrono::milliseconds> DropLineLimit::next_flush(Clock::time_point now) const {
    std::optional<std::chrono::milliseconds> next;
    for (const auto& [line, window] : windows_) {
        if (window.left_out == 0) continue;
        // Rounded up and clamped at zero, so a timer never fires before the window ends and never
        // waits a negative time.
        const auto left = std::max(std::chrono::ceil<std::chrono::milliseconds>(
                                       window.start + kWindow - now),
                                   std::chrono::milliseconds{0});
        if (!next || left < *next) next = left;
    }
    return next;
}

}  // namespace shell::channel
