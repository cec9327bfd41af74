#pragma once

// The command groups every shell registers, in their fixed order: "path", "event", "window",
// "webview", "app", "resources", "image", "menu", then the data-channel group. There is no tray
// group. The eight named groups carry no commands: with the access grants this shell runs with,
// no call can reach them, so they exist to be found by name and nothing more.

#include "shell/channel/command_registry.hpp"
#include "shell/support/result.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

namespace shell::channel {

inline constexpr std::array<std::string_view, 8> kBuiltinGroupNames = {
    "path", "event", "window", "webview", "app", "resources", "image", "menu"};

// A group that turned its settings entry down, or a clash of names in the registry.
struct RegistrationError {
    std::string entry;   // the group's name, which is also its key in the plugin settings
    std::string reason;
    [[nodiscard]] std::string debug_text() const;
};

// Registers the built-in groups in their order, initialising each with its entry of
// `plugin_settings` (JSON null when there is none) as it goes in, then initialises every group of
// the registry once more, in registration order. Stops at the first group that fails.
[[nodiscard]] Status<RegistrationError> register_builtin_groups(
    CommandRegistry& registry,
    const std::unordered_map<std::string, nlohmann::json>& plugin_settings);

}  // namespace shell::channel
