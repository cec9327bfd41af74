#include "shell/channel/reply_envelope.hpp"

namespace shell::channel {

WireReply encode_reply(const Reply& reply) {
    if (const auto* error = std::get_if<ReplyError>(&reply)) {
        return WireReply{.kind = WireReply::Kind::ErrorText, .text = error->text};
    }
    const nlohmann::json wrapped = nlohmann::json::array({std::get<ReplyValue>(reply).value});
    // Replacing, not throwing, on a text that is not UTF-8: the JSON is always well-formed.
    return WireReply{.kind = WireReply::Kind::ValueJson,
                     .text = wrapped.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

}  // namespace shell::channel
