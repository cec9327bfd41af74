#include "shell/channel/call_message.hpp"

namespace shell::channel {
namespace {

Failure<CallRejection> reject(CallRejection::Kind kind, std::string reason) {
    return Failure{CallRejection{.kind = kind, .reason = std::move(reason)}};
}

}  // namespace

Result<CallMessage, CallRejection> decode_call_message(std::string_view json_text,
                                                       const InvokeKey& key) {
    using Kind = CallRejection::Kind;
    if (json_text.size() > kMaxCallMessageBytes) {
        return reject(Kind::NotACall, "the message is larger than " +
                                          std::to_string(kMaxCallMessageBytes) + " bytes");
    }
    // Parsing without exceptions: a malformed text, invalid UTF-8 included, gives a discarded value.
    auto message = nlohmann::json::parse(json_text, nullptr, /*allow_exceptions=*/false);
    if (message.is_discarded()) {
        return reject(Kind::NotACall, "the message is not valid JSON");
    }
    if (!message.is_object()) {
        return reject(Kind::NotACall, "the message is not a JSON object");
    }

    const auto sent_key = message.find("key");
    if (sent_key == message.end() || !sent_key->is_string() ||
        !key.matches(sent_key->get_ref<const std::string&>())) {
        return reject(Kind::KeyMismatch, "the invoke key did not match");
    }

    const auto command = message.find("cmd");
    if (command == message.end() || !command->is_string()) {
        return reject(Kind::InvalidCall, "invalid call: the command is not a string");
    }
    CallMessage call{.command = std::move(command->get_ref<std::string&>()), .args = nullptr};
    if (const auto args = message.find("args"); args != message.end()) {
        call.args = std::move(*args);
    }
    return call;
}

}  // namespace shell::channel
