#pragma once

// The JSON text the host answers a call with, which the bridge turns into the settling of the
// page's Promise: {"ok":true,"value":<answer>} resolves it with the answer,
// {"ok":false,"error":"<text>"} rejects it with the text. A call the host drops gets no envelope
// at all, and the bridge leaves its Promise pending.

#include "shell/channel/reply.hpp"

#include <string>

namespace shell::channel {

[[nodiscard]] std::string encode_reply(const Reply& reply);

}  // namespace shell::channel
