#pragma once

// The builder's handler for plain commands (those not in the group form) that passed the access
// decision. It answers absent for a command it does not handle.

#include "shell/channel/reply.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string_view>

namespace shell::channel {

using CommandHandler =
    std::function<std::optional<Reply>(std::string_view command, const nlohmann::json& args)>;

// The handler of a builder that was given no commands: it handles none.
[[nodiscard]] inline CommandHandler default_command_handler() {
    return [](std::string_view, const nlohmann::json&) -> std::optional<Reply> { return std::nullopt; };
}

}  // namespace shell::channel
