#include "shell/channel/call_message.hpp"

namespace shell::channel {
namespace {

constexpr std::size_t kKeyTextSize = InvokeKey::kSize * 2;

Failure<CallRejection> reject(CallRejection::Kind kind, std::string reason) {
    return Failure{CallRejection{.kind = kind, .reason = std::move(reason)}};
}

// The UTF-16 code unit of the escape "\uXXXX" at `at`, when there is one.
std::optional<unsigned> unicode_escape_at(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
    unsigned unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const char c = text[i];
        unit <<= 4;
        if (c >= '0' && c <= '9') {
            unit |= static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            unit |= static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            unit |= static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
    }
    return unit;
}

bool is_high_surrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// `text` with every escape of a lone surrogate replaced by "\ufffd"; absent when it has none.
// Backslashes stand only in strings of a well-formed JSON text, each starting one escape, so
// walking escape by escape from the left never takes an escaped backslash for the start of one.
std::optional<std::string> with_lone_surrogates_replaced(std::string_view text) {
    std::optional<std::string> out;
    std::size_t copied = 0;
    for (std::size_t at = text.find('\\'); at != std::string_view::npos; at = text.find('\\', at)) {
        const auto unit = unicode_escape_at(text, at);
        if (!unit) {
            at += 2;
            continue;
        }
        if (is_high_surrogate(*unit)) {
            const auto next = unicode_escape_at(text, at + 6);
            if (next && is_low_surrogate(*next)) {
                at += 12;
                continue;
            }
        } else if (!is_low_surrogate(*unit)) {
            at += 6;
            continue;
        }
        if (!out) out.emplace();
        out->append(text.substr(copied, at - copied)).append("\\ufffd");
        at += 6;
        copied = at;
    }
    if (out) out->append(text.substr(copied));
    return out;
}

}  // namespace

Result<CallEnvelope, CallRejection> open_call_message(std::optional<std::string_view> posted,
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
    const std::string_view rest = posted->substr(kKeyTextSize);
    const auto first = rest.find(' ');
    const auto second = first == std::string_view::npos ? first : rest.find(' ', first + 1);
    if (second == std::string_view::npos) {
        return reject(Kind::InvalidCall, "invalid call: expected [command, args] as JSON");
    }
    return CallEnvelope{.document_origin = rest.substr(0, first),
                        .own_origin = rest.substr(first + 1, second - first - 1),
                        .call_text = rest.substr(second + 1)};
}

Result<CallMessage, CallRejection> read_call(std::string_view call_text) {
    using Kind = CallRejection::Kind;
    const auto replaced = with_lone_surrogates_replaced(call_text);
    // Parsing without exceptions: a malformed text, invalid UTF-8 included, gives a discarded value.
    auto call = nlohmann::json::parse(replaced ? std::string_view(*replaced) : call_text, nullptr,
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

Result<CallMessage, CallRejection> decode_call_message(std::optional<std::string_view> posted,
                                                       const InvokeKey& key) {
    auto envelope = open_call_message(posted, key);
    if (!envelope.ok()) return Failure{std::move(envelope).error()};
    return read_call(envelope->call_text);
}

}  // namespace shell::channel
