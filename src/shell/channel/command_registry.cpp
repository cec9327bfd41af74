/*
 * Holds command groups in registration order and refuses a second group under a name already
 * taken; lookup is by exact name.
 */
#include "shell/channel/command_registry.hpp"

namespace shell::channel {

std::string DuplicateGroupError::debug_text() const {
    return "a command group named \"" + name + "\" is registered already";
}

Status<DuplicateGroupError> CommandRegistry::add(std::unique_ptr<CommandGroup> group) {
    // The check comes before the move, so a refused group is destroyed along with its unique_ptr
    // and the registry stays as it was.
    if (find(group->name()) != nullptr) {
        return Failure{DuplicateGroupError{.name = std::string(group->name())}};
    }
    groups_.push_back(std::move(group));
    return Unit{};
}

CommandGroup* CommandRegistry::find(std::string_view name) const {
    // A handful of groups: a linear scan beats any map here.
    for (const auto& group : groups_) {
        if (group->name() == name) {
            return group.get();
        }
    }
    return nullptr;
}

}  // namespace shell::channel
