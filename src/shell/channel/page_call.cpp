#include "shell/channel/page_call.hpp"

#include "shell/channel/call_message.hpp"
#include "shell/channel/origin_classification.hpp"

namespace shell::channel {

CallOutcome answer_page_message(const PageMessage& message, const ChannelHost& host) {
    auto call = decode_call_message(message.posted_text, host.key);
    if (!call) {
        const auto& rejection = call.error();
        switch (rejection.kind) {
        case CallRejection::Kind::NotACall:
            return DropCall{.log_line = "page channel: dropped a message that is not a call: " +
                                        rejection.reason};
        case CallRejection::Kind::KeyMismatch:
            return DropCall{.log_line = "page channel: dropped a call: " + rejection.reason};
        case CallRejection::Kind::InvalidCall:
            return Reply{ReplyError{.text = rejection.reason}};
        }
        return DropCall{.log_line = "page channel: dropped a message: " + rejection.reason};
    }

    // The webview's own page address, never one the page names: a page cannot choose its origin.
    const auto page = message.page_address ? url::parse(*message.page_address) : std::nullopt;
    if (!page) {
        return DropCall{.log_line = "page channel: dropped a call: the calling page's address is "
                                    "not known"};
    }
    const auto origin = classify_origin(*page, host.base_address, host.custom_protocols);
    const CallSite site{.origin = origin,
                        .window_label = message.window_label,
                        .webview_label = message.webview_label};
    const auto decision = decide(call->command, site, host.gate, host.registry);
    return carry_out(decision, call->args, host.builder_handler);
}

}  // namespace shell::channel
