#pragma once

// One window of the application's window list. The fields follow the order in which the shell's
// window reader takes them; a default-constructed WindowSpec holds exactly the shell's defaults,
// so a window description names only what it changes. Sizes and positions are logical pixels.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/settings/page_source.hpp"
#include "shell/settings/window_appearance.hpp"
#include "shell/url/url.hpp"

namespace shell::settings {

// The title of a window whose description leaves it out.
inline constexpr std::string_view kDefaultWindowTitle = "Application";

struct WindowSpec {
    std::string label = "main";  // the window's unique name
    bool create = true;           // create this window when the shell starts
    PageSource url = AppPath{.path = std::string(kDefaultAppPath)};
    std::optional<std::string> user_agent{};
    bool drag_drop_enabled = true;
    bool center = false;
    std::optional<double> x{};
    std::optional<double> y{};
    double width = 800.0;
    double height = 600.0;
    std::optional<double> min_width{};
    std::optional<double> min_height{};
    std::optional<double> max_width{};
    std::optional<double> max_height{};
    std::optional<PreventOverflow> prevent_overflow{};
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
    std::string title = std::string(kDefaultWindowTitle);
    bool fullscreen = false;
    bool focus = true;
    bool focusable = true;
    bool transparent = false;
    bool maximized = false;
    bool visible = true;
    bool decorations = true;
    bool always_on_bottom = false;
    bool always_on_top = false;
    bool visible_on_all_workspaces = false;
    bool content_protected = false;
    bool skip_taskbar = false;
    std::optional<std::string> window_classname{};
    bool no_redirection_bitmap = false;
    std::optional<Theme> theme{};
    TitleBarStyle title_bar_style = TitleBarStyle::Visible;
    std::optional<LogicalPosition> traffic_light_position{};
    bool hidden_title = false;
    bool accept_first_mouse = false;
    std::optional<std::string> tabbing_identifier{};
    std::optional<std::string> additional_browser_args{};
    bool shadow = true;
    std::optional<WindowEffects> window_effects{};
    bool incognito = false;
    std::optional<std::string> parent{};  // label of the parent window
    std::optional<url::Url> proxy_url{};
    bool zoom_hotkeys_enabled = false;
    bool browser_extensions_enabled = false;
    bool use_https_scheme = false;
    std::optional<bool> devtools{};
    std::optional<Color> background_color{};
    std::optional<BackgroundThrottling> background_throttling{};
    bool javascript_disabled = false;
    bool allow_link_preview = true;
    bool disable_input_accessory_view = false;
    std::optional<std::filesystem::path> data_directory{};
    std::optional<std::array<std::uint8_t, 16>> data_store_identifier{};
    ScrollBarStyle scroll_bar_style = ScrollBarStyle::Default;
    bool limit_navigations_to_app_bound_domains = false;
    std::optional<std::string> activity_name{};
    std::optional<std::string> created_by_activity_name{};
    std::optional<std::string> requested_by_scene_identifier{};
    bool general_autofill_enabled = true;

    friend bool operator==(const WindowSpec&, const WindowSpec&) = default;
};

}  // namespace shell::settings
