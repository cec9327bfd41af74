#pragma once

#include <source_location>

#include "shell/settings/window_spec.hpp"

namespace qel {

// The program's one window, "main", on the maker's web application. A failed parse of the page
// address is a fatal error located at `where`.
[[nodiscard]] shell::settings::WindowSpec make_main_window(std::source_location where);

}  // namespace qel
