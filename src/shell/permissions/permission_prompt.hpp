#pragma once

// The sentence of the bar that puts a site's request to the user, in French, naming the site's
// host (as the shell knows it, never as the page names itself) and what it asks.

#include <string>
#include <string_view>

#include "shell/permissions/permission_kind.hpp"

namespace shell::permissions {

// `host` is the host of the top document ("norvela.com"); `other_site` the site a
// storage-access request comes from (a frame inside the page), empty for other kinds.
[[nodiscard]] std::string prompt_text(PermissionKind kind, std::string_view host,
                                      std::string_view other_site);

// The buttons' labels (no mnemonics: Alt with a letter stays the page's).
inline constexpr const char* kAllowLabel = "Autoriser";
inline constexpr const char* kRefuseLabel = "Refuser";

}  // namespace shell::permissions
