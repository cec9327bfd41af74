#pragma once

// The compiled resource file (.res) that the build embeds in the executable with
// qel_embed_resources (cmake/QelResources.cmake): the program's icon group, version block and
// manifest, the same resources a Windows build links into its executable.

#include <optional>

#include "shell/icons/little_endian.hpp"

namespace shell::icons {

// The embedded resource file, or nothing when the running program has none. The bytes live as
// long as the program.
[[nodiscard]] std::optional<Bytes> embedded_resource_file();

}  // namespace shell::icons
