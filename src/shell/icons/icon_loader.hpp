#pragma once

// Loading an icon of a given size from an icon group of a compiled resource file: the steps a
// Windows program takes with LoadImage and GetIconInfo, on our own .res reader.

#include <cstdint>

#include "shell/icons/icon_load_error.hpp"
#include "shell/icons/image.hpp"
#include "shell/icons/little_endian.hpp"
#include "shell/support/result.hpp"

namespace shell::icons {

// The application icon group, numbered like the system's default application icon (IDI_APPLICATION).
inline constexpr std::uint16_t application_icon_group = 32512;

// The icon group `group_id` of the resource file `resources` (language 1033 preferred), drawn at
// `size` × `size` pixels: the group's best image for that size (see best_icon_entry), decoded,
// with the mask rule applied (see decode_icon_image), and scaled to the size when it differs.
//
// The mask is applied before scaling, at the image's own size: GdkPixbuf's scaler weighs each
// colour by its alpha, so a bitmap whose alpha bytes are all 0 would lose its colours if it were
// scaled first.
[[nodiscard]] Result<Image, IconLoadError> load_icon_from_resources(Bytes resources, std::uint16_t group_id,
                                                                    std::uint32_t size);

}  // namespace shell::icons
