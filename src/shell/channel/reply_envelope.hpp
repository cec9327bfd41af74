#pragma once

// How a reply travels back to the bridge through WebKit's script-message reply: always as one
// JavaScript string, the cheapest value WebKit carries and one on which resolving the page's
// Promise runs no page script (an object reply would have its `then` looked up on prototypes the
// page can change). The first character tells the bridge what the string holds:
//   - U+0001: the JSON text of the value follows; the bridge resolves with it;
//   - U+0002: an error text follows (used only for texts that themselves begin with U+0001 or
//     U+0002); the bridge rejects with it;
//   - anything else: the whole string is the error text, with which the bridge rejects; refusals,
//     the common answer, travel as they are.
// Neither can be taken for the `undefined` WebKit answers for a call the host let go unanswered,
// on which the bridge settles nothing.

#include "shell/channel/reply.hpp"

#include <string>
#include <string_view>

namespace shell::channel {

inline constexpr char kValueReplyTag = '\x01';
inline constexpr char kErrorReplyTag = '\x02';

// The reply's string, as UTF-8.
[[nodiscard]] std::string encode_reply(const Reply& reply);

}  // namespace shell::channel
