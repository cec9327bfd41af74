#include "shell/channel/page_call.hpp"

#include "shell/channel/call_message.hpp"

namespace shell::channel {
namespace {

constexpr std::string_view kOpaqueOrigin = "null";

DropCall drop_for(const CallRejection& rejection) {
    if (rejection.kind == CallRejection::Kind::NotACall) {
        return DropCall{.log_line = "page channel: dropped a message that is not a call: " +
                                    rejection.reason};
    }
    return DropCall{.log_line = "page channel: dropped a call: " + rejection.reason};
}

}  // namespace

CallOutcome answer_page_message(const PageMessage& message, const ChannelHost& host) {
    auto envelope = open_call_message(message.posted_text, host.key);
    if (!envelope.ok()) {
        if (envelope.error().kind == CallRejection::Kind::InvalidCall) {
            return Reply{ReplyError{.text = envelope.error().reason}};
        }
        return drop_for(envelope.error());
    }
    // The origin is the one the host tracked for the document it holds, never one the page
    // names; the origin the call carries only ties it to the document that sent it.
    const TrackedDocument* document = message.document;
    if (document == nullptr) {
        return DropCall{.log_line = "page channel: dropped a call: the window holds no document"};
    }
    // An opaque origin is no one's: two documents that have one are not the same document, and
    // a document a sandbox made opaque is not its address's origin.
    if (envelope->own_origin == kOpaqueOrigin || envelope->document_origin == kOpaqueOrigin ||
        document->origin_text == kOpaqueOrigin) {
        return DropCall{.log_line = "page channel: dropped a call: it comes from a document whose "
                                    "origin is opaque"};
    }
    if (envelope->document_origin != document->origin_text) {
        return DropCall{.log_line = "page channel: dropped a call: it comes from a document the "
                                    "window no longer holds"};
    }
    auto call = read_call(envelope->call_text);
    if (!call.ok()) {
        return Reply{ReplyError{.text = std::move(call).error().reason}};
    }
    const CallSite site{.origin = document->origin,
                        .window_label = message.window_label,
                        .webview_label = message.webview_label};
    const auto decision = decide(call->command, site, host.gate, host.registry);
    return carry_out(decision, call->args, host.builder_handler);
}

}  // namespace shell::channel
