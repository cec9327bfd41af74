#include "shell/channel/call_message.hpp"

namespace shell::channel {
namespace {

constexpr std::size_t kKeyTextSize = InvokeKey::kSize * 2;

Failure<CallRejection> reject(CallRejection::Kind kind, std::string reason) {
    return Failure{CallRejection{.kind = kind, .reason = std::move(reason)}};
}

}  // namespace

Result<CallMessage, CallRejection> decode_call_message(std::optional<std::string_view> posted,
                                                       const InvokeKey& key) {
    using Kind = CallRejection::Kind;
    if (!posted) {
        return reject(Kind::NotACall, "the message is not a string");
    }
    if (posted->size() > kMaxCallMessageBytes) {
        return reject(Kind::NotACall, "the message is larger than " +
                                          std::to_string(kMaxCallMessageBytes) + " bytes");
    }
    // A message shorter than a key hands a shorter candidate over, which matches nothing.
    if (!key.matches(posted->substr(0, kKeyTextSize))) {
        return reject(Kind::KeyMismatch, "the invoke key did not match");
    }

    // Parsing without exceptions: a malformed text, invalid UTF-8 included, gives a discarded value.
    auto call = nlohmann::json::parse(posted->substr(kKeyTextSize), nullptr,
                                      /*allow_exceptions=*/false);
    if (call.is_discarded() || !call.is_array() || call.size() != 2) {
        return reject(Kind::InvalidCall, "invalid call: expected [command, args] as JSON");
    }
    if (!call[0].is_string()) {
        return reject(Kind::InvalidCall, "invalid call: the command is not a string");
    }
    return CallMessage{.command = std::move(call[0].get_ref<std::string&>()),
                       .args = std::move(call[1])};
}

}  // namespace shell::channel
