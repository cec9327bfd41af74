/*
 * Tracks the permission questions of the current document and turns each event into Steps for the
 * caller to carry out: ids to allow or refuse, a bar text to show, a bar to remove, and lines to
 * log. Pending questions wait in a queue whose front is the one on screen. A change of document
 * refuses all of them, and answers for Ask kinds are saved to the store.
 */
#include "shell/permissions/permission_requests.hpp"

#include <algorithm>

#include "shell/permissions/permission_prompt.hpp"
#include "shell/url/url.hpp"

namespace shell::permissions {

Steps PermissionRequests::refuse_all() {
    Steps steps;
    // Only a non-empty queue has its front on screen, so the bar is removed only then.
    steps.remove_bar = !queue_.empty();
    for (const Pending& pending : queue_) {
        steps.refuse.insert(steps.refuse.end(), pending.ids.begin(), pending.ids.end());
    }
    queue_.clear();
    return steps;
}

Steps PermissionRequests::document_committed(std::string_view address) {
    // Questions from the previous document are refused before its origin is dropped.
    Steps steps = refuse_all();
    origin_.reset();
    host_.clear();
    const auto page = url::parse(address);
    if (!page) return steps;
    const url::Origin origin = page->origin_tuple();
    // Only a web page's origin can hold an answer; the shell's own pages and opaque origins ask
    // for nothing.
    if (origin.opaque || (origin.scheme != "https" && origin.scheme != "http")) return steps;
    origin_ = origin.serialize();
    host_ = page->host();  // with the port when it is not the scheme's own
    return steps;
}

Steps PermissionRequests::document_gone() {
    Steps steps = refuse_all();
    origin_.reset();
    host_.clear();
    return steps;
}

Steps PermissionRequests::asked(RequestId id, const Asked& what) {
    Steps steps;
    const Handling handling = handling_of(what.kind);
    // This is checked before the origin, so the engine answers pointer lock even on a page with no
    // web origin.
    if (handling == Handling::LeaveToEngine) {
        steps.leave_to_engine = true;
        return steps;
    }
    if (handling == Handling::Refuse || !origin_) {
        steps.refuse.push_back(id);
        return steps;
    }
    PermissionKey key{.origin = *origin_, .kind = what.kind,
                      .site = what.kind == PermissionKind::StorageAccess ? what.other_site : ""};
    if (handling == Handling::Ask) {
        if (const auto decision = store_.decision(key)) {
            (*decision == Decision::Allowed ? steps.allow : steps.refuse).push_back(id);
            return steps;
        }
    }
    // The same question from the same document again: one bar answers both.
    const auto same = std::find_if(queue_.begin(), queue_.end(),
                                   [&key](const Pending& pending) { return pending.key == key; });
    if (same != queue_.end()) {
        same->ids.push_back(id);
        return steps;
    }
    queue_.push_back(Pending{.key = key, .text = prompt_text(what.kind, host_, what.other_site),
                             .ids = {id}});
    // Only the front question is on screen; later ones wait, and answered shows each one when the
    // ones before it are done.
    if (queue_.size() == 1) steps.show = queue_.front().text;
    return steps;
}

Steps PermissionRequests::answered(Answer answer) {
    Steps steps;
    if (queue_.empty()) return steps;
    Pending answered = std::move(queue_.front());
    queue_.pop_front();
    steps.remove_bar = true;
    (answer == Answer::Allow ? steps.allow : steps.refuse) = std::move(answered.ids);
    // Dismiss refuses the waiting ids but stores nothing, and AskNeverRemember kinds are never
    // stored, so in both cases the next request asks again.
    if (answer != Answer::Dismiss && handling_of(answered.key.kind) == Handling::Ask) {
        const Decision decision = answer == Answer::Allow ? Decision::Allowed : Decision::Refused;
        if (auto failure = store_.remember(answered.key, decision)) {
            steps.log_lines.push_back(std::move(*failure));
        }
    }
    if (!queue_.empty()) steps.show = queue_.front().text;
    return steps;
}

std::optional<std::string> PermissionRequests::shown() const {
    if (queue_.empty()) return std::nullopt;
    return queue_.front().text;
}

}  // namespace shell::permissions
