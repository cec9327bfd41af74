#pragma once

// Keeps the page channel's drop lines from flooding standard error: a page can post far more
// messages that are dropped than anyone can read, and a reader that stops reading would block the
// main thread on a full pipe. Each kind of line (the line's text itself: drop lines hold nothing
// the page sent, so one text is one reason) is written at most kLinesPerWindow times per window
// of kWindow; what is left out is counted and said in one summary line once the window is over.
// All timing is passed in, so a table drives it with a clock of its own.

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell::channel {

class DropLineLimit {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kLinesPerWindow = 5;
    static constexpr std::chrono::milliseconds kWindow{1000};

    // The lines to write (without line breaks) for one drop whose line is `line`, at `now`: the
    // summary of the window before, if it left lines out, then `line` itself while the window
    // has room for it.
    [[nodiscard]] std::vector<std::string> drop(std::string_view line, Clock::time_point now);

    // The summaries of every window that is over by `now` and left lines out, for a caller that
    // comes back when drops stop (a timer).
    [[nodiscard]] std::vector<std::string> flush(Clock::time_point now);

    // How long from `now` until the next window that left lines out is over; absent when none
    // did.
    [[nodiscard]] std::optional<std::chrono::milliseconds> next_flush(Clock::time_point now) const;

private:
    struct Window {
        Clock::time_point start;
        std::size_t written = 0;
        std::size_t left_out = 0;
    };
    static std::string summary(const std::string& line, std::size_t left_out);

    std::map<std::string, Window, std::less<>> windows_;
};

}  // namespace shell::channel
