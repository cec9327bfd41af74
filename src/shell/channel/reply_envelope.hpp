#pragma once

// How a reply travels back to the bridge through WebKit's script-message reply: an error as a
// plain JavaScript string, which rejects the page's Promise with that text; a value wrapped in a
// one-element array, which resolves it with the element. Neither can be taken for the other, nor
// for the `undefined` WebKit answers for a call the host let go unanswered, on which the bridge
// settles nothing. Plain strings keep the refusals - the common answer - as cheap to carry as any
// reply can be.

#include "shell/channel/reply.hpp"

#include <string>

namespace shell::channel {

struct WireReply {
    enum class Kind {
        ErrorText,  // `text` is the error text itself
        ValueJson,  // `text` is the JSON text of [value]
    };
    Kind kind;
    std::string text;
};

[[nodiscard]] WireReply encode_reply(const Reply& reply);

}  // namespace shell::channel
