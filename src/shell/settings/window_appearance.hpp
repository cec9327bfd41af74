#pragma once

// The small value types a window description is made of.

#include <cstdint>
#include <variant>
#include <vector>
#include <optional>

namespace shell::settings {

// Logical pixels.
struct LogicalPosition {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const LogicalPosition&, const LogicalPosition&) = default;
};

// How far a window must stay inside the work area.
struct OverflowMargin {
    double width = 0.0;
    double height = 0.0;
    friend bool operator==(const OverflowMargin&, const OverflowMargin&) = default;
};

// Either a plain "keep the window on screen" flag or a margin to keep.
using PreventOverflow = std::variant<bool, OverflowMargin>;

struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 255;
    friend bool operator==(const Color&, const Color&) = default;
};

enum class Theme { Light, Dark };

enum class TitleBarStyle { Visible, Transparent, Overlay };

enum class ScrollBarStyle { Default, FluentOverlay };

enum class BackgroundThrottling { Disabled, Suspend, Throttle };

enum class WindowEffect { Mica, MicaDark, MicaLight, Tabbed, TabbedDark, TabbedLight, Acrylic, Blur };

enum class WindowEffectState { FollowsWindowActiveState, Active, Inactive };

struct WindowEffects {
    std::vector<WindowEffect> effects{};
    std::optional<WindowEffectState> state{};
    std::optional<double> radius{};
    std::optional<Color> color{};
    bool interactive = false;
    friend bool operator==(const WindowEffects&, const WindowEffects&) = default;
};

}  // namespace shell::settings
