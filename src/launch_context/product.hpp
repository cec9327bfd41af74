#pragma once

// The program's names, as its package and its settings give them.

#include <string_view>

namespace qel {

inline constexpr std::string_view kProductName = "qel";
inline constexpr std::string_view kVersionText = "0.1.1";
inline constexpr std::string_view kIdentifier = "com.norvela.desktop";
inline constexpr std::string_view kDescription = "qel, votre agenda et todo-list";

}  // namespace qel
