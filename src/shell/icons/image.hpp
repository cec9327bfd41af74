#pragma once

#include <cstdint>
#include <vector>

namespace shell::icons {

// An RGBA image: 4 bytes a pixel (red, green, blue, alpha), rows from the top down, exactly
// width × height × 4 bytes.
struct Image {
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    friend bool operator==(const Image&, const Image&) = default;
};

}  // namespace shell::icons
