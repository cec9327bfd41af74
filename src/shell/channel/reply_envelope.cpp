#include "shell/channel/reply_envelope.hpp"

namespace shell::channel {

std::string encode_reply(const Reply& reply) {
    if (const auto* error = std::get_if<ReplyError>(&reply)) {
        const bool tagged = !error->text.empty() &&
                            (error->text.front() == kValueReplyTag || error->text.front() == kErrorReplyTag);
        return tagged ? kErrorReplyTag + error->text : error->text;
    }
    // Replacing, not throwing, on a text that is not UTF-8: the JSON is always well-formed.
    return kValueReplyTag + std::get<ReplyValue>(reply).value.dump(
                                -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace shell::channel
