#pragma once

// The pattern language of grants: "*" matches any run of bytes (the empty one included), "?"
// exactly one byte, every other byte itself. A pattern matches only the whole text.

#include <string_view>

namespace shell::access {

[[nodiscard]] bool glob_matches(std::string_view pattern, std::string_view text) noexcept;

}  // namespace shell::access
