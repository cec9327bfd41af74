#include "shell/icons/large_icon_size.hpp"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace shell::icons {
namespace {

constexpr int icon_size_at_96_dpi = 32;
constexpr int largest_scale = 8;

}  // namespace

int large_icon_size_for_scale_setting(const char* gdk_scale) {
    int scale = 1;
    if (gdk_scale != nullptr) {
        const char* end = gdk_scale + std::strlen(gdk_scale);
        int parsed = 0;
        const auto [stop, error] = std::from_chars(gdk_scale, end, parsed);
        if (error == std::errc{} && stop == end && parsed >= 1 && parsed <= largest_scale) {
            scale = parsed;
        }
    }
    return icon_size_at_96_dpi * scale;
}

int platform_large_icon_size() {
    // Read once at start-up, on the thread that builds the launch context while the main thread
    // waits for it; nothing changes the environment meanwhile.
    return large_icon_size_for_scale_setting(std::getenv("GDK_SCALE"));
}

std::uint32_t window_icon_size(int reported) {
    return reported > 0 ? static_cast<std::uint32_t>(reported) : std::uint32_t{icon_size_at_96_dpi};
}

}  // namespace shell::icons
