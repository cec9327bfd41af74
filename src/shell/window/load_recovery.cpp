/*
 * Implements the window's recovery policy as a state machine. Each public method takes an event
 * and the current time, updates the shared state, and returns a Reaction for the backend to carry
 * out. The shared state is state_, series_, next_retry_, due_, quiet_until_, crashing_due_ and the
 * terminations_ deque. The helpers do the common work: load_now asks for a load and cancels the
 * timer, load_by_itself stretches a delay to the end of any quiet time, arm records when the timer
 * will fire, and show suppresses resending the page already on screen. When the armed timer fires,
 * the backend must call retry_due.
 */
#include "shell/window/load_recovery.hpp"

#include <algorithm>

namespace shell::window {

namespace {

using std::chrono::milliseconds;

// Leaves out `unavailable`. Two failures of the same kind, host, reason and certificate problems
// belong to one series, which is logged only once.
bool same_series(const LoadFailure& a, const LoadFailure& b) {
    return a.kind == b.kind && a.host == b.host && a.network == b.network &&
           a.certificate == b.certificate;
}

std::string seconds(milliseconds delay) {
    // Rounded up: a pause of 59.5 s is said as 60 s, never as less than it lasts.
    const auto whole = std::chrono::ceil<std::chrono::seconds>(delay);
    // For example, 1500 ms is logged as "2 s".
    return std::to_string(whole.count()) + " s";
}

}  // namespace

LoadRecovery::LoadRecovery(std::string window_label, std::string page_host)
    : window_label_(std::move(window_label)), page_host_(std::move(page_host)) {}

milliseconds LoadRecovery::quiet_left(Clock::time_point now) const {
    // Zero when no quiet time was set or it has passed; otherwise the remainder, rounded up to
    // whole milliseconds.
    if (!quiet_until_ || *quiet_until_ <= now) return milliseconds{0};
    return std::chrono::ceil<milliseconds>(*quiet_until_ - now);
}

Reaction LoadRecovery::load_now(Clock::time_point now) {
    // The state stays Retrying until a page is committed or the load fails again. due_ is cleared
    // because the reaction cancels the timer.
    state_ = State::Retrying;
    last_attempt_ = now;
    due_.reset();
    Reaction reaction;
    reaction.load_page = true;
    reaction.timer = Reaction::Timer::Cancel;
    return reaction;
}

Reaction LoadRecovery::load_by_itself(milliseconds delay, Clock::time_point now) {
    // A retry never comes before the quiet time ends. For example, a 2 s retry with 40 s of quiet
    // time left waits 40 s.
    delay = std::max(delay, quiet_left(now));
    // A delay of zero, such as the first crash's pause, loads at once.
    if (delay <= milliseconds{0}) return load_now(now);
    state_ = State::Waiting;
    return arm(delay, now);
}

Reaction LoadRecovery::show(ShellPage page, Reaction reaction) {
    // The page is sent only when it differs from the one on screen, so a repeated failure with the
    // same host and reason leaves the page as it is.
    if (shown_ != page) {
        shown_ = page;
        reaction.show = std::move(page);
    }
    return reaction;
}

Reaction LoadRecovery::arm(milliseconds delay, Clock::time_point now) {
    // Kept so that network_changed can tell whether the armed timer already fires soon enough.
    due_ = now + delay;
    Reaction reaction;
    reaction.timer = Reaction::Timer::Arm;
    reaction.delay = delay;
    return reaction;
}

Reaction LoadRecovery::terminated(Termination reason, Clock::time_point now) {
    // Drops deaths older than a minute, so the count covers only the last kCrashWindow. For
    // example, with deaths at 0 s, 30 s and 61 s, the death at 0 s is dropped at 61 s and the
    // count is 2.
    while (!terminations_.empty() && now - terminations_.front() >= kCrashWindow) {
        terminations_.pop_front();
    }
    terminations_.push_back(now);
    // Whatever the dead process showed is gone, the shell's page included.
    shown_.reset();
    series_.reset();
    next_retry_ = kFirstRetry;
    const int count = static_cast<int>(terminations_.size());
    const std::string head = "window \"" + window_label_ + "\": the web process " +
                             std::string(describe(reason));
    // Reached on the third death within a minute, and on every later one while the deque still
    // holds three or more.
    if (count >= kCrashesBeforeGivingUp) {
        ShellPage page;
        page.kind = ShellPage::Kind::Crashing;
        page.host = page_host_;
        page.termination = reason;
        page.terminations = count;
        const milliseconds quiet = quiet_left(now);
        // A crashing page was shown less than kLongestRetry ago, so it must not come back before
        // that time is over.
        if (quiet > milliseconds{0}) {
            // The process of the page shown (or of the load its button started) died as well.
            // Once a page is due, further deaths before it say nothing.
            const bool was_due = state_ == State::Crashed && crashing_due_.has_value();
            state_ = State::Crashed;
            crashing_due_ = std::move(page);
            if (was_due) return Reaction{};
            Reaction reaction = arm(quiet, now);
            reaction.log_line = head + " again; showing the error page again in " + seconds(quiet);
            return reaction;
        }
        state_ = State::Crashed;
        crashing_due_.reset();
        due_.reset();
        // The quiet time starts as the page is shown: nothing loads by itself for the next 60 s.
        quiet_until_ = now + kLongestRetry;
        Reaction reaction;
        reaction.log_line = head + ", " + std::to_string(count) +
                            " times within a minute; showing an error page";
        reaction.timer = Reaction::Timer::Cancel;
        return show(std::move(page), std::move(reaction));
    }
    // The first death loads at once and the second waits 2 s, or longer during quiet time. The log
    // adds " in N s" only when the timer was armed instead of loading.
    const milliseconds pause = count == 1 ? milliseconds{0} : kCrashPause;
    Reaction reaction = load_by_itself(pause, now);
    reaction.log_line = head + "; loading the page again" +
                        (reaction.load_page ? "" : " in " + seconds(reaction.delay));
    return reaction;
}

Reaction LoadRecovery::load_failed(const LoadFailure& failure, Clock::time_point now) {
    // Shared by the certificate and unavailable cases: no retry follows, the failure is
    // remembered, and any due crash page and pending timer are dropped.
    const auto stop = [&](ShellPage page, std::string line) {
        state_ = State::Stopped;
        series_ = failure;
        crashing_due_.reset();
        due_.reset();
        Reaction reaction;
        reaction.log_line = "window \"" + window_label_ + "\": " + line;
        reaction.timer = Reaction::Timer::Cancel;
        return show(std::move(page), std::move(reaction));
    };
    switch (failure.kind) {
        case LoadFailure::Kind::Cancelled:
            // A cancelled load changes no state and keeps the timer.
            return Reaction{};
        case LoadFailure::Kind::Certificate: {
            ShellPage page;
            page.kind = ShellPage::Kind::Certificate;
            page.host = failure.host;
            page.certificate = failure.certificate;
            return stop(std::move(page), "the certificate of " + failure.host + " is refused (" +
                                             describe(failure.certificate) +
                                             "); the page is not loaded");
        }
        case LoadFailure::Kind::Unavailable: {
            ShellPage page;
            page.kind = ShellPage::Kind::Unavailable;
            page.host = failure.host;
            page.unavailable = failure.unavailable;
            return stop(std::move(page), "a page cannot be shown (" +
                                             std::string(describe(failure.unavailable)) +
                                             "); nothing is loaded by itself");
        }
        case LoadFailure::Kind::Network: {
            // A failure that does not continue a retry series (from Showing, Stopped or Crashed)
            // restarts the backoff at 2 s.
            const bool retrying = state_ == State::Waiting || state_ == State::Retrying;
            // Same kind, host, reason and certificate problems as the previous failure in this
            // series: the retry failed for the same reason, so no line is logged.
            const bool known = retrying && series_ && same_series(*series_, failure);
            if (!retrying) next_retry_ = kFirstRetry;
            series_ = failure;
            crashing_due_.reset();
            Reaction reaction = load_by_itself(next_retry_, now);
            // The delays run 2, 4, 8, 16 and 32 s, then 60 s, because 64 s is capped at
            // kLongestRetry, and 60 s from then on.
            next_retry_ = std::min(next_retry_ * 2, kLongestRetry);
            if (!known) {
                reaction.log_line = "window \"" + window_label_ + "\": cannot reach " +
                                    failure.host + " (" + std::string(describe(failure.network)) +
                                    "); trying again by itself";
            }
            ShellPage page;
            page.kind = ShellPage::Kind::Unreachable;
            page.host = failure.host;
            page.network = failure.network;
            return show(std::move(page), std::move(reaction));
        }
    }
    return Reaction{};
}

Reaction LoadRecovery::network_changed(bool available, Clock::time_point now) {
    // Acts only while a network retry is waiting and the network is reported available; everything
    // else is ignored.
    if (!available || state_ != State::Waiting || !series_ ||
        series_->kind != LoadFailure::Kind::Network) {
        return Reaction{};
    }
    // A network that keeps changing does not make a tight loop of retries, and after giving up
    // on a dying web process it does not cut the quiet time short.
    milliseconds wait = quiet_left(now);
    // Spaces loads at least a second apart. For example, if the last load was 300 ms ago, the wait
    // is at least 700 ms.
    if (last_attempt_ && now - *last_attempt_ < kNetworkRetrySpacing) {
        wait = std::max(wait, std::chrono::ceil<milliseconds>(kNetworkRetrySpacing -
                                                               (now - *last_attempt_)));
    }
    if (wait > milliseconds{0}) {
        // If the armed timer fires no later than now + wait, it is left alone. Otherwise it is
        // re-armed sooner; for example, a retry due in 5 s with a 700 ms wait is re-armed for 700
        // ms.
        if (due_ && *due_ <= now + wait) return Reaction{};
        return arm(wait, now);
    }
    return load_now(now);
}

Reaction LoadRecovery::web_page_committed() {
    // Resets everything except terminations_, so deaths within the minute still count after a page
    // comes back.
    state_ = State::Showing;
    next_retry_ = kFirstRetry;
    series_.reset();
    shown_.reset();
    due_.reset();
    quiet_until_.reset();
    crashing_due_.reset();
    Reaction reaction;
    reaction.timer = Reaction::Timer::Cancel;
    return reaction;
}

Reaction LoadRecovery::retry_due(Clock::time_point now) {
    // If quiet time remains, the timer is armed again. Otherwise the due crash page is shown and a
    // new quiet time of kLongestRetry begins.
    if (state_ == State::Crashed && crashing_due_) {
        due_.reset();
        if (const milliseconds quiet = quiet_left(now); quiet > milliseconds{0}) {
            return arm(quiet, now);
        }
        ShellPage page = std::move(*crashing_due_);
        crashing_due_.reset();
        quiet_until_ = now + kLongestRetry;
        Reaction reaction;
        reaction.timer = Reaction::Timer::Cancel;
        return show(std::move(page), std::move(reaction));
    }
    // In any other state the timer firing does nothing.
    if (state_ != State::Waiting) return Reaction{};
    due_.reset();
    // A zero delay still waits out any quiet time through load_by_itself.
    return load_by_itself(milliseconds{0}, now);
}

}  // namespace shell::window
