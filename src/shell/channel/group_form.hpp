#pragma once

// The group form of a command string: "plugin:" + group + "|" + command.

#include <optional>
#include <string_view>

namespace shell::channel {

inline constexpr std::string_view kGroupFormPrefix = "plugin:";

struct GroupForm {
    std::string_view group;    // after "plugin:" up to the first "|" (or the end)
    std::string_view command;  // after that "|" up to the next "|" or the end; empty without "|"
};

// Absent when `command` does not begin with "plugin:" (so every string shorter than it is plain).
// The parts point into `command`.
[[nodiscard]] std::optional<GroupForm> split_group_form(std::string_view command);

}  // namespace shell::channel
