#include "shell/window/load_recovery.hpp"

#include <algorithm>

namespace shell::window {

namespace {

bool same_series(const LoadFailure& a, const LoadFailure& b) {
    return a.kind == b.kind && a.host == b.host && a.network == b.network &&
           a.certificate == b.certificate;
}

std::string seconds(std::chrono::milliseconds delay) {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(delay).count()) + " s";
}

}  // namespace

LoadRecovery::LoadRecovery(std::string window_label, std::string page_host)
    : window_label_(std::move(window_label)), page_host_(std::move(page_host)) {}

Reaction LoadRecovery::load_now(Clock::time_point now) {
    state_ = State::Retrying;
    last_attempt_ = now;
    due_.reset();
    Reaction reaction;
    reaction.load_page = true;
    reaction.timer = Reaction::Timer::Cancel;
    return reaction;
}

Reaction LoadRecovery::show(ShellPage page, Reaction reaction) {
    if (shown_ != page) {
        shown_ = page;
        reaction.show = std::move(page);
    }
    return reaction;
}

Reaction LoadRecovery::arm(std::chrono::milliseconds delay, Clock::time_point now) {
    due_ = now + delay;
    Reaction reaction;
    reaction.timer = Reaction::Timer::Arm;
    reaction.delay = delay;
    return reaction;
}

Reaction LoadRecovery::terminated(Termination reason, Clock::time_point now) {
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
    if (count >= kCrashesBeforeGivingUp) {
        state_ = State::GaveUp;
        due_.reset();
        Reaction reaction;
        reaction.log_line = head + ", " + std::to_string(count) +
                            " times within a minute; showing an error page";
        reaction.timer = Reaction::Timer::Cancel;
        ShellPage page;
        page.kind = ShellPage::Kind::Crashing;
        page.host = page_host_;
        page.termination = reason;
        page.terminations = count;
        return show(std::move(page), std::move(reaction));
    }
    if (count == 1) {
        Reaction reaction = load_now(now);
        reaction.log_line = head + "; loading the page again";
        return reaction;
    }
    state_ = State::Waiting;
    Reaction reaction = arm(kCrashPause, now);
    reaction.log_line = head + "; loading the page again in " + seconds(kCrashPause);
    return reaction;
}

Reaction LoadRecovery::load_failed(const LoadFailure& failure, Clock::time_point now) {
    switch (failure.kind) {
        case LoadFailure::Kind::NotNetwork:
            return Reaction{};
        case LoadFailure::Kind::Certificate: {
            state_ = State::GaveUp;
            series_ = failure;
            due_.reset();
            Reaction reaction;
            reaction.log_line = "window \"" + window_label_ + "\": the certificate of " +
                                failure.host + " is refused (" + describe(failure.certificate) +
                                "); the page is not loaded";
            reaction.timer = Reaction::Timer::Cancel;
            ShellPage page;
            page.kind = ShellPage::Kind::Certificate;
            page.host = failure.host;
            page.certificate = failure.certificate;
            return show(std::move(page), std::move(reaction));
        }
        case LoadFailure::Kind::Network: {
            const bool retrying = state_ == State::Waiting || state_ == State::Retrying;
            const bool known = retrying && series_ && same_series(*series_, failure);
            if (!retrying) next_retry_ = kFirstRetry;
            series_ = failure;
            state_ = State::Waiting;
            Reaction reaction = arm(next_retry_, now);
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
    if (!available || state_ != State::Waiting || !series_ ||
        series_->kind != LoadFailure::Kind::Network) {
        return Reaction{};
    }
    // A network that keeps changing does not make a tight loop of retries.
    if (last_attempt_ && now - *last_attempt_ < kNetworkRetrySpacing) {
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
            kNetworkRetrySpacing - (now - *last_attempt_));
        if (due_ && *due_ <= now + wait) return Reaction{};
        return arm(wait, now);
    }
    return load_now(now);
}

Reaction LoadRecovery::web_page_committed() {
    state_ = State::Showing;
    next_retry_ = kFirstRetry;
    series_.reset();
    shown_.reset();
    due_.reset();
    Reaction reaction;
    reaction.timer = Reaction::Timer::Cancel;
    return reaction;
}

Reaction LoadRecovery::retry_due(Clock::time_point now) {
    if (state_ != State::Waiting) return Reaction{};
    return load_now(now);
}

}  // namespace shell::window
