#pragma once

// The shell's own protocol, over which it serves the application's compiled-in content.

#include <string_view>

namespace shell::settings {

inline constexpr std::string_view kLocalProtocolScheme = "qel";
inline constexpr std::string_view kLocalProtocolHost = "localhost";
inline constexpr std::string_view kLocalProtocolAddress = "qel://localhost/";

}  // namespace shell::settings
