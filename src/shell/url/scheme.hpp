#pragma once

// Special schemes and their default ports (https://url.spec.whatwg.org/#special-scheme).

#include <cstdint>
#include <optional>
#include <string_view>

namespace shell::url::detail {

[[nodiscard]] bool is_special_scheme(std::string_view scheme) noexcept;

// The default port of a special scheme; absent for "file" and for every other scheme.
[[nodiscard]] std::optional<std::uint16_t> default_port(std::string_view scheme) noexcept;

}  // namespace shell::url::detail
