#include "shell/icons/pixbuf_image.hpp"

#include <cstring>
#include <string>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "shell/support/gobject_ptr.hpp"

namespace shell::icons {
namespace {

// Far beyond any icon, and small enough that no size computation of GdkPixbuf's overflows.
constexpr std::uint32_t max_edge = 16384;

IconLoadError failure(const std::string& what, GError* error) {
    const GErrorPtr owned{error};
    return IconLoadError{.reason = what + (owned ? std::string{": "} + owned->message : std::string{})};
}

// Copies a pixbuf's pixels into a tightly packed RGBA image. The pixbuf's rows may be padded, and
// its last row is only as long as its pixels, so rows are copied one at a time.
Result<Image, IconLoadError> image_from_pixbuf(GdkPixbuf* pixbuf) {
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool has_alpha = gdk_pixbuf_get_has_alpha(pixbuf) != FALSE;
    if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
        gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels != (has_alpha ? 4 : 3) || width <= 0 ||
        height <= 0) {
        return Failure{IconLoadError{.reason = "unsupported pixel layout"}};
    }
    const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(pixbuf));
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);

    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    Image image{.rgba = std::vector<std::uint8_t>(w * h * 4),
                .width = static_cast<std::uint32_t>(width),
                .height = static_cast<std::uint32_t>(height)};
    for (std::size_t y = 0; y < h; ++y) {
        const guint8* row = pixels + y * stride;
        std::uint8_t* out = image.rgba.data() + y * w * 4;
        if (has_alpha) {
            std::memcpy(out, row, w * 4);
            continue;
        }
        for (std::size_t x = 0; x < w; ++x) {
            out[x * 4 + 0] = row[x * 3 + 0];
            out[x * 4 + 1] = row[x * 3 + 1];
            out[x * 4 + 2] = row[x * 3 + 2];
            out[x * 4 + 3] = 0xFF;
        }
    }
    return image;
}

}  // namespace

Result<Image, IconLoadError> decode_png(Bytes png) {
    GError* error = nullptr;
    const GObjectPtr<GdkPixbufLoader> loader{gdk_pixbuf_loader_new_with_type("png", &error)};
    if (!loader) {
        return Failure{failure("no PNG decoder", error)};
    }
    const bool written = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), &error) != FALSE;
    // Closing is needed in every case: it finishes the decode, or releases a failed one.
    GError* close_error = nullptr;
    const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &close_error : nullptr) != FALSE;
    if (!written) {
        return Failure{failure("bad PNG image", error)};
    }
    if (!closed) {
        return Failure{failure("bad PNG image", close_error)};
    }
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
    if (pixbuf == nullptr) {
        return Failure{IconLoadError{.reason = "bad PNG image: no pixels"}};
    }
    return image_from_pixbuf(pixbuf);
}

Result<Image, IconLoadError> scale_image(const Image& image, std::uint32_t width, std::uint32_t height) {
    if (image.width == 0 || image.height == 0 || image.width > max_edge || image.height > max_edge ||
        image.rgba.size() != std::size_t{image.width} * image.height * 4) {
        return Failure{IconLoadError{.reason = "cannot scale an image of " + std::to_string(image.width) +
                                               " × " + std::to_string(image.height) + " pixels"}};
    }
    // GdkPixbuf takes sizes as int and reports a size out of range on standard error; refuse such
    // sizes here, with a reason.
    if (width == 0 || height == 0 || width > max_edge || height > max_edge) {
        return Failure{IconLoadError{.reason = "cannot scale to " + std::to_string(width) + " × " +
                                               std::to_string(height) + " pixels"}};
    }
    const GObjectPtr<GdkPixbuf> source{gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                          static_cast<int>(image.height))};
    if (!source) {
        return Failure{IconLoadError{.reason = "out of memory for the image to scale"}};
    }
    const auto stride = static_cast<std::size_t>(gdk_pixbuf_get_rowstride(source.get()));
    guint8* pixels = gdk_pixbuf_get_pixels(source.get());
    const std::size_t row_bytes = std::size_t{image.width} * 4;
    for (std::size_t y = 0; y < image.height; ++y) {
        std::memcpy(pixels + y * stride, image.rgba.data() + y * row_bytes, row_bytes);
    }
    const GObjectPtr<GdkPixbuf> scaled{gdk_pixbuf_scale_simple(source.get(), static_cast<int>(width),
                                                   static_cast<int>(height), GDK_INTERP_BILINEAR)};
    if (!scaled) {
        return Failure{IconLoadError{.reason = "out of memory for the scaled image"}};
    }
    return image_from_pixbuf(scaled.get());
}

}  // namespace shell::icons
