#pragma once

#include <optional>

#include "shell/icons/image.hpp"

namespace shell::icons {

// Loads the program's default window icon from the application icon group (resource 32512)
// compiled into the running executable, at the platform's large-icon size. Any failure gives
// nothing: the window then has no icon of its own. Never writes anything. Safe on any thread;
// needs no display.
[[nodiscard]] std::optional<Image> load_default_window_icon();

}  // namespace shell::icons
