#pragma once

// Decoding one image of an icon (the data of an RT_ICON resource, or of one image of an .ico file)
// to RGBA at the image's own size.

#include "shell/icons/icon_load_error.hpp"
#include "shell/icons/image.hpp"
#include "shell/icons/little_endian.hpp"
#include "shell/support/result.hpp"

namespace shell::icons {

// An icon image is either a PNG file or a device-independent bitmap without its file header:
// https://learn.microsoft.com/en-us/windows/win32/menurc/icon-resource
// (a BITMAPINFOHEADER whose height counts both bitmaps, the colour (XOR) bitmap, then the 1-bit
// AND mask; rows bottom-up, each padded to a multiple of 4 bytes).
//
// PNG images carry their own alpha. Bitmaps of 32 bits per pixel (blue, green, red, alpha) and of
// 24 bits per pixel (blue, green, red) are read; other depths and compressed bitmaps are refused.
//
// The mask rule: when the alpha byte of every pixel is 0 (an old-style icon that draws its
// transparency with the mask alone, and every 24-bit icon), each pixel's alpha comes from the AND
// mask instead: 255 where the mask bit is 0 (the pixel is drawn), 0 where it is 1 (the pixel is
// transparent). When any alpha byte is not 0 the mask is not used.
[[nodiscard]] Result<Image, IconLoadError> decode_icon_image(Bytes data);

}  // namespace shell::icons
