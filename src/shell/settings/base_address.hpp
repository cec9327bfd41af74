#pragma once

// The application's base address: the address against which its own pages are named, and whose
// scheme, host and port mark a calling page as the application's own.

#include <optional>
#include <string_view>

#include "shell/settings/frontend_settings.hpp"
#include "shell/url/url.hpp"

namespace shell::settings {

// The frontend address when it is an address; the shell's local-protocol address
// (kLocalProtocolAddress) when it is a folder, a list of files or absent.
[[nodiscard]] url::Url base_address(const FrontendSettings& frontend);

// The address a window with an app path loads: the base address itself for "index.html",
// otherwise `path` resolved against `base`. Absent when the path does not resolve.
[[nodiscard]] std::optional<url::Url> resolve_app_path(const url::Url& base, std::string_view path);

}  // namespace shell::settings
