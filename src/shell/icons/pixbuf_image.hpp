#pragma once

// The GdkPixbuf side of the icon loader: PNG decoding and scaling. GdkPixbuf needs no display, so
// this runs on any thread before GTK is initialised.

#include <cstdint>

#include "shell/icons/icon_load_error.hpp"
#include "shell/icons/image.hpp"
#include "shell/icons/little_endian.hpp"
#include "shell/support/result.hpp"

namespace shell::icons {

// Decodes PNG bytes to RGBA; an image without an alpha channel comes out opaque.
[[nodiscard]] Result<Image, IconLoadError> decode_png(Bytes png);

// The image resampled to `width` × `height` with GdkPixbuf's bilinear filter. Each side is
// between 1 and 16,384 pixels, for the source and for the result.
[[nodiscard]] Result<Image, IconLoadError> scale_image(const Image& image, std::uint32_t width,
                                                       std::uint32_t height);

}  // namespace shell::icons
