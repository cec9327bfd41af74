#pragma once

// The message the page bridge posts for one call, decoded. The wire form is one string: the run's
// invoke key (32 hex digits) followed at once by the JSON text of the array [command, args].
// A single string is the cheapest value WebKit carries between the page and the host; objects
// cost it several times as much. Anything else a page posts is not a call.

#include "shell/channel/invoke_key.hpp"
#include "shell/support/result.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace shell::channel {

// A message longer than this is not read at all. Calls carry a command name and small arguments;
// the bound keeps one page from making the host parse and hold arbitrarily large texts.
inline constexpr std::size_t kMaxCallMessageBytes = std::size_t{4} << 20;

struct CallMessage {
    std::string command;
    nlohmann::json args;  // null when the call sent none
};

struct CallRejection {
    enum class Kind {
        NotACall,     // not a string, or too large: dropped without an answer
        KeyMismatch,  // not headed by the run's key: dropped without an answer
        InvalidCall,  // the run's key, but not the form of a call: answered with an error
    };
    Kind kind;
    std::string reason;  // never holds anything the page sent
    [[nodiscard]] std::string debug_text() const { return reason; }
};

// Decodes `posted`, the posted value's text when it is a string (absent otherwise). The invoke
// key is checked, in constant time, before anything after it is looked at.
[[nodiscard]] Result<CallMessage, CallRejection> decode_call_message(
    std::optional<std::string_view> posted, const InvokeKey& key);

}  // namespace shell::channel
