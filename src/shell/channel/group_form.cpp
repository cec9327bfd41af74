/*
 * Splits a "plugin:" command string into its group and command parts, as views into the input.
 */
#include "shell/channel/group_form.hpp"

namespace shell::channel {

std::optional<GroupForm> split_group_form(std::string_view command) {
    if (!command.starts_with(kGroupFormPrefix)) {
        return std::nullopt;
    }
    const auto rest = command.substr(kGroupFormPrefix.size());
    const auto bar = rest.find('|');
    if (bar == std::string_view::npos) {
        return GroupForm{.group = rest, .command = {}};
    }
    auto inner = rest.substr(bar + 1);
    // Anything from a second "|" on is cut off: "plugin:a|b|c" gives group "a" and command "b".
    inner = inner.substr(0, inner.find('|'));
    return GroupForm{.group = rest.substr(0, bar), .command = inner};
}

}  // namespace shell::channel
