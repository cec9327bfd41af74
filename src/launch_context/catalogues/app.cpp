/*
 * Data for the "core:app" group: sixteen commands, of which the default bundle allows eight,
 * written as their derived identifiers, so "shell_version" appears as "allow-shell-version".
 */
#include "launch_context/catalogues/catalogue_table.hpp"

#include <array>

namespace qel::catalogues {
namespace {

constexpr std::array<std::string_view, 16> kCommands = {
    "app_hide", "app_show", "bundle_type", "default_window_icon", "exit",
    "fetch_data_store_identifiers", "identifier", "name", "register_listener",
    "remove_data_store", "remove_listener", "set_app_theme", "set_dock_visibility",
    "shell_version", "supports_multiple_windows", "version",
};

constexpr std::array<std::string_view, 8> kDefault = {
    "allow-version", "allow-name", "allow-shell-version", "allow-identifier",
    "allow-bundle-type", "allow-register-listener", "allow-remove-listener",
    "allow-supports-multiple-windows",
};

}  // namespace

// constinit makes this a constant initialisation, so the table is filled before any code that
// reads it through kGroups runs.
constinit const GroupCatalogueTable kApp{
    .name = "core:app", .commands = kCommands, .default_members = kDefault};

}  // namespace qel::catalogues
