#pragma once

// A named group of host commands. A page reaches a group's command with the group form
// "plugin:" + group name + "|" + command, once the call has passed the access decision.

#include "shell/channel/reply.hpp"
#include "shell/support/result.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace shell::channel {

// Why a group refused the settings value it was handed.
struct GroupSettingsError {
    std::string reason;
    [[nodiscard]] std::string debug_text() const { return reason; }
};

class CommandGroup {
public:
    virtual ~CommandGroup() = default;

    // The name the group is registered and called under.
    [[nodiscard]] virtual std::string_view name() const = 0;

    // Takes the group's entry of the plugin settings (JSON null when the settings name no entry).
    // Called when the group is registered and once more after every group is in.
    [[nodiscard]] virtual Status<GroupSettingsError> initialise(const nlohmann::json& settings) = 0;

    // Runs `command` with `args`; absent when the group has no such command. Called on the thread
    // that serves the page channel, after the access decision, never under the gate's lock.
    [[nodiscard]] virtual std::optional<Reply> handle(std::string_view command,
                                                      const nlohmann::json& args) = 0;
};

}  // namespace shell::channel
