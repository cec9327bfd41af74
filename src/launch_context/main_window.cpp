/*
 * Describes the single main window as one WindowSpec built with designated initialisers. The page
 * address is parsed from kPageAddressText on each call, and runtime::expect turns a failed parse
 * into a fatal error at the caller's location. The title is kProductName, the same text the
 * package identity uses for its name.
 */
#include "launch_context/main_window.hpp"

#include "launch_context/product.hpp"
#include "launch_context/web_addresses.hpp"
#include "shell/runtime/fatal.hpp"

namespace qel {

using namespace shell::settings;

// Every field is written out, so that this reads as the whole description of the window; only
// the title, the page source, the size and the minimum size differ from the shell's defaults.
WindowSpec make_main_window(std::source_location where) {
    // Designated initialisers must follow WindowSpec's field order, so a new field has to be added
    // in its declared place or the build fails. The window opens at 1280 × 820 and can shrink to
    // 900 × 600, about 70% of the width and 73% of the height. No maximum size is set, and the
    // window starts visible and focused but not centred.
    return WindowSpec{
        .label = "main",
        .create = true,
        .url = ExternalUrl{.url = shell::runtime::expect(parse_address(kPageAddressText), where)},
        .user_agent = std::nullopt,
        .drag_drop_enabled = true,
        .center = false,
        .x = std::nullopt,
        .y = std::nullopt,
        .width = 1280.0,
        .height = 820.0,
        .min_width = 900.0,
        .min_height = 600.0,
        .max_width = std::nullopt,
        .max_height = std::nullopt,
        .prevent_overflow = std::nullopt,
        .resizable = true,
        .maximizable = true,
        .minimizable = true,
        .closable = true,
        .title = std::string(kProductName),
        .fullscreen = false,
        .focus = true,
        .focusable = true,
        .transparent = false,
        .maximized = false,
        .visible = true,
        .decorations = true,
        .always_on_bottom = false,
        .always_on_top = false,
        .visible_on_all_workspaces = false,
        .content_protected = false,
        .skip_taskbar = false,
        .window_classname = std::nullopt,
        .no_redirection_bitmap = false,
        .theme = std::nullopt,
        .title_bar_style = TitleBarStyle::Visible,
        .traffic_light_position = std::nullopt,
        .hidden_title = false,
        .accept_first_mouse = false,
        .tabbing_identifier = std::nullopt,
        .additional_browser_args = std::nullopt,
        .shadow = true,
        .window_effects = std::nullopt,
        .incognito = false,
        .parent = std::nullopt,
        .proxy_url = std::nullopt,
        .zoom_hotkeys_enabled = false,
        .browser_extensions_enabled = false,
        .use_https_scheme = false,
        .devtools = std::nullopt,
        .background_color = std::nullopt,
        .background_throttling = std::nullopt,
        .javascript_disabled = false,
        .allow_link_preview = true,
        .disable_input_accessory_view = false,
        .data_directory = std::nullopt,
        .data_store_identifier = std::nullopt,
        .scroll_bar_style = ScrollBarStyle::Default,
        .limit_navigations_to_app_bound_domains = false,
        .activity_name = std::nullopt,
        .created_by_activity_name = std::nullopt,
        .requested_by_scene_identifier = std::nullopt,
        .general_autofill_enabled = true,
    };
}

}  // namespace qel
