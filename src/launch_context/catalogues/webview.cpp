/*
 * Data for "core:webview": eighteen commands, of which the default bundle allows only four; the
 * other fourteen still get allow and deny permissions, but none of those is in the bundle.
 */
#include "launch_context/catalogues/catalogue_table.hpp"

#include <array>

namespace qel::catalogues {
namespace {

constexpr std::array<std::string_view, 18> kCommands = {
    "clear_all_browsing_data", "create_webview", "create_webview_window", "get_all_webviews",
    "internal_toggle_devtools", "print", "reparent", "set_webview_auto_resize",
    "set_webview_background_color", "set_webview_focus", "set_webview_position",
    "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide", "webview_position",
    "webview_show", "webview_size",
};

// Entries are derived identifiers, so "webview_position" appears as "allow-webview-position".
constexpr std::array<std::string_view, 4> kDefault = {
    "allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
    "allow-internal-toggle-devtools",
};

}  // namespace

constinit const GroupCatalogueTable kWebview{
    .name = "core:webview", .commands = kCommands, .default_members = kDefault};

}  // namespace qel::catalogues
