#pragma once

// The one value through which a program describes itself to the shell. Built once, moved (never
// copied) to the thread that runs the shell, and taken apart by the shell while it is built.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "shell/access/access_gate.hpp"
#include "shell/assets/asset_table.hpp"
#include "shell/context/isolation_pattern.hpp"
#include "shell/icons/image.hpp"
#include "shell/identity/package_identity.hpp"
#include "shell/settings/shell_settings.hpp"

namespace shell::context {

struct LaunchContext {
    settings::ShellSettings settings{};
    assets::AssetTable asset_table{};
    std::optional<icons::Image> window_icon{};  // given to every window that has no icon of its own
    std::optional<std::vector<std::uint8_t>> app_icon_bytes{};
    identity::PackageIdentity identity{};
    IsolationPattern isolation_pattern{};
    access::AccessGate access_gate;
    // When present, each script is added to the initialisation scripts of every webview.
    std::optional<std::vector<std::string>> global_scripts{};
};

static_assert(!std::is_copy_constructible_v<LaunchContext>, "a launch context is moved, never copied");
static_assert(std::is_nothrow_move_constructible_v<LaunchContext>);

}  // namespace shell::context
