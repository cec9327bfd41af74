/*
 * Data for "core:menu": twenty-two commands, and a default bundle that allows every one of them.
 */
#include "launch_context/catalogues/catalogue_table.hpp"

#include <array>

namespace qel::catalogues {
namespace {

// Sorted by byte, so "set_as_help_menu_for_nsapp" precedes "set_as_window_menu" because "h" sorts
// before "w", and "set_as_window_menu" precedes "set_as_windows_menu_for_nsapp" because "_" sorts
// before "s".
constexpr std::array<std::string_view, 22> kCommands = {
    "append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
    "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
    "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
    "set_checked", "set_enabled", "set_icon", "set_text", "text",
};

// Each entry must match permission_identifier's output exactly; a member written with an
// underscore, such as "allow-remove_at", would name no permission in the catalogue.
constexpr std::array<std::string_view, 22> kDefault = {
    "allow-new", "allow-append", "allow-prepend", "allow-insert", "allow-remove",
    "allow-remove-at", "allow-items", "allow-get", "allow-popup", "allow-create-default",
    "allow-set-as-app-menu", "allow-set-as-window-menu", "allow-text", "allow-set-text",
    "allow-is-enabled", "allow-set-enabled", "allow-set-accelerator",
    "allow-set-as-windows-menu-for-nsapp", "allow-set-as-help-menu-for-nsapp",
    "allow-is-checked", "allow-set-checked", "allow-set-icon",
};

}  // namespace

constinit const GroupCatalogueTable kMenu{
    .name = "core:menu", .commands = kCommands, .default_members = kDefault};

}  // namespace qel::catalogues
