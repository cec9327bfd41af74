#pragma once

// The platform's large-icon size: the size Windows reports as SM_CXICON / SM_CYICON, which is
// what a window icon is loaded at.

#include <cstdint>

namespace shell::icons {

// The large-icon size as this platform reports it, in pixels. Windows reports 32 at 96 dpi, scaled
// with the display. Here it is 32 times the display's integer scale factor, read without opening
// a display (the icon is loaded before GTK is initialised): from GDK_SCALE, GDK's own integer
// scale setting, which GDK applies to every window on X11 when it is set. When it is not set, or
// is not a whole number from 1 to 8, the factor is 1. (Above 8 the icon would outgrow the
// group's largest image, 256 pixels, and only cost memory.)
[[nodiscard]] int platform_large_icon_size();

// The same, from a given value of GDK_SCALE (nullptr when it is not set).
[[nodiscard]] int large_icon_size_for_scale_setting(const char* gdk_scale);

// The size to load the window icon at, from what the platform reports: 32 when it reports 0 or
// less, as Windows programs do when the system metric is missing.
[[nodiscard]] std::uint32_t window_icon_size(int reported);

}  // namespace shell::icons
