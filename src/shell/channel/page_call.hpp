#pragma once

// The road of one page-to-host call, from the message text the webview delivered to the answer or
// the decision to drop it: invoke key, origin, access decision, command.

#include "shell/channel/call_decision.hpp"
#include "shell/channel/command_handler.hpp"
#include "shell/channel/command_registry.hpp"
#include "shell/channel/document_tracker.hpp"
#include "shell/channel/guarded_gate.hpp"
#include "shell/channel/invoke_key.hpp"
#include "shell/channel/reply.hpp"
#include "shell/url/url.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace shell::channel {

// What the host holds for answering calls; all borrowed, all outliving the call.
struct ChannelHost {
    const InvokeKey& key;
    GuardedGate gate;
    const CommandRegistry& registry;
    const CommandHandler& builder_handler;
};

// One message as the webview delivered it.
struct PageMessage {
    // The posted value's text when it is a string; absent when it is any other value.
    std::optional<std::string_view> posted_text;
    // The document the webview holds, as the host tracked it from the engine's events; null
    // when it holds none (nothing committed yet, or its web process is gone).
    const TrackedDocument* document;
    std::string_view window_label;
    std::string_view webview_label;
};

// The call gets no answer; `log_line` is the one line (without line break) to write on standard
// error. It never holds the invoke key, nor anything else the page sent.
struct DropCall {
    std::string log_line;
};

using CallOutcome = std::variant<DropCall, Reply>;

[[nodiscard]] CallOutcome answer_page_message(const PageMessage& message, const ChannelHost& host);

}  // namespace shell::channel
