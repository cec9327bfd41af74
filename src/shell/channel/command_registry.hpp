#pragma once

// The command groups a shell serves, by name, in the order they were registered.

#include "shell/channel/command_group.hpp"
#include "shell/support/result.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace shell::channel {

struct DuplicateGroupError {
    std::string name;
    [[nodiscard]] std::string debug_text() const;
};

class CommandRegistry {
public:
    // Adds `group`; fails, keeping the registry as it was, when a group of that name is in already.
    [[nodiscard]] Status<DuplicateGroupError> add(std::unique_ptr<CommandGroup> group);

    // The group registered under exactly `name`, or null.
    [[nodiscard]] CommandGroup* find(std::string_view name) const;

    // Every group, in registration order.
    [[nodiscard]] const std::vector<std::unique_ptr<CommandGroup>>& groups() const { return groups_; }

private:
    std::vector<std::unique_ptr<CommandGroup>> groups_;
};

}  // namespace shell::channel
