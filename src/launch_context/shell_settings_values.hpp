#pragma once

#include <source_location>

#include "shell/settings/shell_settings.hpp"

namespace qel {

// The program's settings: names, the one window, the frontend address, packaging; everything
// else at the shell's defaults. The page address is parsed first, then the frontend address; a
// failed parse is a fatal error located at `where`.
[[nodiscard]] shell::settings::ShellSettings make_shell_settings(std::source_location where);

}  // namespace qel
