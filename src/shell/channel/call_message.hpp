#pragma once

// The message the page bridge posts for one call, decoded from its JSON text. The wire form is
// one JSON object: {"key": <the run's invoke key, 32 hex digits>, "cmd": <command string>,
// "args": <any JSON value>}. Anything else a page posts is not a call.

#include "shell/channel/invoke_key.hpp"
#include "shell/support/result.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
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
        NotACall,     // not JSON, not an object, or too large: dropped without an answer
        KeyMismatch,  // no invoke key, or not the run's: dropped without an answer
        InvalidCall,  // the run's key, but not the form of a call: answered with an error
    };
    Kind kind;
    std::string reason;  // never holds anything the page sent
    [[nodiscard]] std::string debug_text() const { return reason; }
};

// Decodes `json_text`. The invoke key is checked, in constant time, before anything else of the
// object is looked at.
[[nodiscard]] Result<CallMessage, CallRejection> decode_call_message(std::string_view json_text,
                                                                    const InvokeKey& key);

}  // namespace shell::channel
