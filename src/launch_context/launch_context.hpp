#pragma once

// The program's compiled-in description of itself, built once at start on the context worker.

#include <source_location>

#include "shell/assets/asset_table.hpp"
#include "shell/context/launch_context.hpp"

namespace qel {

// Builds the launch context: settings (with the window and the packaging block), the asset table
// received, the default window icon, the package identity, the ten access catalogues with empty
// grants and the gate made from them. The three parses (page address, frontend address, version)
// cannot fail with the compiled-in texts; if one did, it would be a fatal error reported at
// `where`, the caller's location.
[[nodiscard]] shell::context::LaunchContext make_launch_context(
    shell::assets::AssetTable asset_table,
    std::source_location where = std::source_location::current());

// The body of the context worker: make_launch_context and nothing else.
[[nodiscard]] shell::context::LaunchContext build_launch_context_on_thread(
    shell::assets::AssetTable asset_table,
    std::source_location where = std::source_location::current());

}  // namespace qel
