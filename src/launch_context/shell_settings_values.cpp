/*
 * Assembles the program's shell settings from the product name constants, the main window, the
 * parsed frontend address and the packaging settings. Every other field is set explicitly rather
 * than left to a default: optional fields are empty, lists are empty, and every boolean flag is
 * false except watch_frontend. The whole function runs at most two address parses, each through
 * expect with the caller's `where`.
 */
#include "launch_context/shell_settings_values.hpp"

#include "launch_context/main_window.hpp"
#include "launch_context/packaging.hpp"
#include "launch_context/product.hpp"
#include "launch_context/web_addresses.hpp"
#include "shell/runtime/fatal.hpp"

namespace qel {

using namespace shell::settings;

// The three names are copied from the string_view constants into owned strings. Security has no
// CSP of either kind, and the asset protocol is disabled with an empty allow list. The frontend
// address wraps the parsed kFrontendAddressText in FrontendAddress, and packaging comes whole from
// make_packaging_settings.
ShellSettings make_shell_settings(std::source_location where) {
    // Braced initialisation runs in field order: the window (and its page address) comes before
    // the frontend address.
    return ShellSettings{
        .product_name = std::string(kProductName),
        .version = std::string(kVersionText),
        .identifier = std::string(kIdentifier),
        .app =
            AppSettings{
                .windows = {make_main_window(where)},
                .security =
                    SecuritySettings{
                        .csp = std::nullopt,
                        .dev_csp = std::nullopt,
                        .freeze_prototype = false,
                        .disable_asset_csp_modification = false,
                        .asset_protocol = AssetProtocolSettings{.scope = AllowedPaths{.allow = {}},
                                                                .enable = false},
                        .pattern = BrownfieldPattern{},
                        .capabilities = {},
                        .headers = std::nullopt,
                    },
                .tray_icon = std::nullopt,
                .directory_override = std::nullopt,
                .private_platform_api = false,
                .global_api_object = false,
                .use_identifier_as_desktop_id = false,
            },
        .frontend =
            FrontendSettings{
                .runner = std::nullopt,
                .dev_url = std::nullopt,
                .frontend_address = FrontendAddress(
                    shell::runtime::expect(parse_address(kFrontendAddressText), where)),
                .before_dev_command = std::nullopt,
                .before_build_command = std::nullopt,
                .before_bundle_command = std::nullopt,
                .features = std::nullopt,
                .additional_watch_folders = {},
                .remove_unused_commands = false,
                .watch_frontend = true,
            },
        .packaging = make_packaging_settings(),
        .plugin_settings = {},
        .main_binary_name = std::nullopt,
        .schema = std::nullopt,
    };
}

}  // namespace qel
