#pragma once

// The message the page bridge posts for one call, decoded. The wire form is one string: the run's
// invoke key (32 hex digits), the origin of the document the bridge was injected into as its
// address gives it (`location.origin` when the bridge ran, before any script of the page), one
// space, the document's own origin (`self.origin` at that moment: "null" for a document that a
// sandbox made opaque, whatever its address), one space, then the JSON text of the array
// [command, args]. No origin holds a space, so the first two end them.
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

// A message whose key matched, split into its parts; both point into the posted text.
struct CallEnvelope {
    std::string_view document_origin;  // location.origin
    std::string_view own_origin;       // self.origin
    std::string_view call_text;        // the JSON text of [command, args]
};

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

// Checks the size and the invoke key of `posted`, the posted value's text when it is a string
// (absent otherwise), and splits off the document's two origins. The key is checked, in constant time,
// before anything after it is looked at. The envelope's views point into `posted`, which must
// outlive them.
[[nodiscard]] Result<CallEnvelope, CallRejection> open_call_message(
    std::optional<std::string_view> posted, const InvokeKey& key);

// Reads the JSON text of [command, args]. A lone UTF-16 surrogate (JSON.stringify writes one as
// a \u escape) is read as U+FFFD, the way String.prototype.toWellFormed replaces it.
[[nodiscard]] Result<CallMessage, CallRejection> read_call(std::string_view call_text);

// Both steps at once, for a caller that does not check the document in between.
[[nodiscard]] Result<CallMessage, CallRejection> decode_call_message(
    std::optional<std::string_view> posted, const InvokeKey& key);

}  // namespace shell::channel
