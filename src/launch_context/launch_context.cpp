/*
 * Assembles the LaunchContext from compiled-in pieces: the shell settings, the asset table
 * received, the default window icon, the package identity, and an access gate over
 * make_catalogue_map with no grants.
 */
#include "launch_context/launch_context.hpp"

#include "launch_context/access_catalogues.hpp"
#include "launch_context/product.hpp"
#include "launch_context/shell_settings_values.hpp"
#include "shell/icons/window_icon.hpp"
#include "shell/runtime/fatal.hpp"
#include "shell/semver/version.hpp"

namespace qel {

using namespace shell;

namespace {

// Name and package name both come from kProductName; a version text that fails to parse stops the
// program through runtime::expect, which reports the failure at where.
identity::PackageIdentity make_identity(std::source_location where) {
    return identity::PackageIdentity{
        .name = std::string(kProductName),
        .version = runtime::expect(semver::parse(kVersionText), where),
        .authors = std::string(),
        .description = std::string(kDescription),
        .package_name = std::string(kProductName),
    };
}

}  // namespace

context::LaunchContext make_launch_context(assets::AssetTable asset_table, std::source_location where) {
    // Braced initialisation runs in field order, which is the build order: settings, asset table,
    // window icon, identity, catalogues and gate.
    return context::LaunchContext{
        .settings = make_shell_settings(where),
        .asset_table = asset_table,
        .window_icon = icons::load_default_window_icon(),
        .app_icon_bytes = std::nullopt,
        .identity = make_identity(where),
        .isolation_pattern = context::IsolationPattern{},
        .access_gate = access::AccessGate(make_catalogue_map(), access::AccessGrants{}),
        .global_scripts = std::nullopt,
    };
}

// where is passed on, so a failed parse is reported at this function's caller rather than here.
context::LaunchContext build_launch_context_on_thread(assets::AssetTable asset_table,
                                                      std::source_location where) {
    return make_launch_context(asset_table, where);
}

}  // namespace qel
