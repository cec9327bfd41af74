#pragma once

// What a window does to bring its page back, decided from the engine's events alone: its web
// process ended, a load of its main frame failed, the system's network changed, a page was
// committed, a retry came due. The backend feeds the events and carries out the reactions (log a
// line, show one of the shell's pages, load the window's page now or arm the retry timer); all
// timing is passed in, so a table of event sequences drives it without a display or a clock.
//
// - A dying web process: the page is loaded again at once the first time, after a pause the
//   second time within a minute; the third time within a minute the window shows the shell's
//   page with a reload button instead. From then on nothing loads by itself sooner than the
//   longest retry pause after that page was shown: when the process that shows it dies too (as
//   every web process does where none can start), the page is shown again once that pause is
//   over, with one line, and not before.
// - A network failure: the shell's page, then retries by itself, after 2 s, doubling up to a
//   minute, and at once when the network monitor reports a change with the network available
//   (at most once a second).
// - A refused certificate: the shell's page, no retry by itself.
// - Any other failure (an address the engine cannot show, a local file not found): the shell's
//   page, no retry by itself. A cancelled load: nothing. An HTTP error page is a page.
// One line for standard error per termination and per failed load; a retry that fails again for
// the same reason says nothing more.

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "shell/window/load_failure.hpp"
#include "shell/window/shell_page.hpp"

namespace shell::window {

using Clock = std::chrono::steady_clock;

struct Reaction {
    std::optional<std::string> log_line;  // without the line break
    std::optional<ShellPage> show;        // show this page of the shell's own
    bool load_page = false;               // load the window's page now
    // The retry timer: Keep leaves it as it is, Cancel removes it, Arm (re)starts it with `delay`.
    enum class Timer { Keep, Cancel, Arm };
    Timer timer = Timer::Keep;
    std::chrono::milliseconds delay{0};

    friend bool operator==(const Reaction&, const Reaction&) = default;
};

class LoadRecovery {
public:
    static constexpr std::chrono::milliseconds kFirstRetry{2000};
    static constexpr std::chrono::milliseconds kLongestRetry{60000};
    static constexpr std::chrono::milliseconds kCrashPause{2000};
    static constexpr std::chrono::milliseconds kCrashWindow{60000};
    static constexpr int kCrashesBeforeGivingUp = 3;
    static constexpr std::chrono::milliseconds kNetworkRetrySpacing{1000};

    // `window_label` names the window in log lines; `page_host` is the host of the window's page.
    LoadRecovery(std::string window_label, std::string page_host);

    Reaction terminated(Termination reason, Clock::time_point now);
    Reaction load_failed(const LoadFailure& failure, Clock::time_point now);
    Reaction network_changed(bool available, Clock::time_point now);
    // A page of the web was committed (not one of the shell's own): the page is back.
    Reaction web_page_committed();
    // The retry timer fired.
    Reaction retry_due(Clock::time_point now);

private:
    // Stopped: a page that no retry brings back is shown (certificate, unavailable). Crashed: the
    // crashing page was shown, or is due again.
    enum class State { Showing, Waiting, Retrying, Stopped, Crashed };
    Reaction load_now(Clock::time_point now);
    // Loads now, or arms the timer for the end of the quiet time after giving up.
    Reaction load_by_itself(std::chrono::milliseconds delay, Clock::time_point now);
    std::chrono::milliseconds quiet_left(Clock::time_point now) const;
    Reaction show(ShellPage page, Reaction reaction);
    Reaction arm(std::chrono::milliseconds delay, Clock::time_point now);

    std::string window_label_;
    std::string page_host_;
    State state_ = State::Showing;
    std::chrono::milliseconds next_retry_ = kFirstRetry;
    std::optional<LoadFailure> series_;       // the failure that the current retries are about
    std::optional<ShellPage> shown_;          // the shell's page on screen, if any
    std::optional<Clock::time_point> last_attempt_;  // the last load this policy asked for
    std::optional<Clock::time_point> due_;           // when the armed timer fires
    std::deque<Clock::time_point> terminations_;  // within the last kCrashWindow
    // After the crashing page was shown: nothing loads by itself before this, the page again
    // included. Cleared when a page of the web is committed.
    std::optional<Clock::time_point> quiet_until_;
    std::optional<ShellPage> crashing_due_;  // the crashing page, to show when the timer fires
};

}  // namespace shell::window
