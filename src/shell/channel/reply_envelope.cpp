#include "shell/channel/reply_envelope.hpp"

namespace shell::channel {

std::string encode_reply(const Reply& reply) {
    nlohmann::json envelope;
    if (const auto* value = std::get_if<ReplyValue>(&reply)) {
        envelope = {{"ok", true}, {"value", value->value}};
    } else {
        envelope = {{"ok", false}, {"error", std::get<ReplyError>(reply).text}};
    }
    // Replacing, not throwing, on a text that is not UTF-8: the envelope is always well-formed.
    return envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace shell::channel
