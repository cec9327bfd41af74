#pragma once

#include "shell/settings/packaging_settings.hpp"

namespace qel {

// Every package kind, the five icon files under icons/, the silent download of the WebView2
// bootstrapper, and each system's record.
[[nodiscard]] shell::settings::PackagingSettings make_packaging_settings();

}  // namespace qel
