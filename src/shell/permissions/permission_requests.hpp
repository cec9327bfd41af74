#pragma once

// The permission requests of one webview, from the engine's request to the user's answer: which
// document they come from, which are answered at once (from the remembered answers, or by their
// kind), and the queue of those put to the user, one bar at a time.
//
// The engine's request objects carry no origin. A request is the top document's, as the host
// tracks it from the engine's commits at the moment the request comes in; it never takes a text
// of the page's. When the top document commits another page or its web process dies, every
// pending request is refused and its bar goes: a request never outlives the document that made
// it, and an answer given to one page never reaches the next.
//
// Plain C++: the backend feeds the engine's events, keeps the engine's request objects under
// their ids and carries out the steps.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/permissions/permission_kind.hpp"
#include "shell/permissions/permission_store.hpp"

namespace shell::permissions {

using RequestId = std::uint64_t;

// What one request asks.
struct Asked {
    PermissionKind kind = PermissionKind::Other;
    std::string other_site{};  // the frame's site of a storage-access request; empty otherwise
};

enum class Answer {
    Allow,
    Refuse,
    Dismiss,  // the bar was closed: refused this time, nothing remembered
};

// What the backend does next, in this order: allow and refuse the listed requests, remove the
// bar shown, show the next one, write the log lines on standard error.
struct Steps {
    std::vector<RequestId> allow{};
    std::vector<RequestId> refuse{};
    bool leave_to_engine = false;       // the request is the engine's to answer
    bool remove_bar = false;
    std::optional<std::string> show{};  // the sentence of the bar to show
    std::vector<std::string> log_lines{};

    friend bool operator==(const Steps&, const Steps&) = default;
};

class PermissionRequests {
public:
    // `store` is borrowed and outlives this object (the web context's).
    explicit PermissionRequests(PermissionStore& store) : store_(store) {}

    // The top frame committed a document at `address`.
    Steps document_committed(std::string_view address);
    // The web process that held the top document is gone.
    Steps document_gone();

    // The engine asks `what` under `id` (unique among the pending ones).
    Steps asked(RequestId id, const Asked& what);
    // The user answered the bar on screen.
    Steps answered(Answer answer);

    // The sentence of the bar on screen, if one is.
    [[nodiscard]] std::optional<std::string> shown() const;

private:
    struct Pending {
        PermissionKey key;
        std::string text;
        std::vector<RequestId> ids;
    };
    Steps refuse_all();

    PermissionStore& store_;
    // The top document's origin and the host it is shown by; absent while no web document is
    // held (before the first commit, after its web process died, on a page with an opaque
    // origin such as the shell's own).
    std::optional<std::string> origin_;
    std::string host_;
    std::deque<Pending> queue_;  // the front one is on screen
};

}  // namespace shell::permissions
