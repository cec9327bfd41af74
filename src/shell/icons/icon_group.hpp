#pragma once

// The directory of an icon group resource (RT_GROUP_ICON): which images the group holds, at which
// sizes, and under which RT_ICON resource number each image is stored.
//
// Format: https://learn.microsoft.com/en-us/windows/win32/menurc/newheader and
// https://learn.microsoft.com/en-us/windows/win32/menurc/resdir (GRPICONDIR, GRPICONDIRENTRY).

#include <cstdint>
#include <optional>
#include <vector>

#include "shell/icons/icon_load_error.hpp"
#include "shell/icons/little_endian.hpp"
#include "shell/support/result.hpp"

namespace shell::icons {

struct IconGroupEntry {
    std::uint32_t width = 0;   // in pixels; the entry's 0 is read as 256, as the format defines
    std::uint32_t height = 0;
    std::uint16_t bit_count = 0;
    std::uint16_t planes = 0;
    std::uint32_t bytes_in_resource = 0;
    std::uint16_t icon_id = 0;  // the RT_ICON resource that holds the image

    friend bool operator==(const IconGroupEntry&, const IconGroupEntry&) = default;
};

// The entries of an icon group, in stored order. Fails on a directory that is not an icon
// directory, lists no image, or is shorter than its own count says.
[[nodiscard]] Result<std::vector<IconGroupEntry>, IconLoadError> parse_icon_group(Bytes group);

// The entry to draw an icon of `size` × `size` pixels from:
// 1. an image of exactly that size;
// 2. else the smallest image larger than that, to be scaled down (a scaled-down image keeps its
//    detail, a scaled-up one blurs);
// 3. else the largest image, to be scaled up.
// An image's size here is the larger of its width and height. Among images of the same size the
// one with more bits per pixel wins, then the one listed first. Nothing only for an empty list.
[[nodiscard]] std::optional<IconGroupEntry> best_icon_entry(const std::vector<IconGroupEntry>& entries,
                                                            std::uint32_t size);

}  // namespace shell::icons
