/*
 * Checks the ShellSettings held in the shared launch record: the names and identifier, which
 * optional fields are absent and which lists are present but empty, and the frontend address.
 * Several tests pass these values through the shell's own helpers, base_address, resolve_app_path,
 * and webview_folders over app_directories. They therefore check the values as the shell derives
 * from them, not only as they are stored.
 */
#include <gtest/gtest.h>

#include "built_context.hpp"
#include "shell/paths/app_directories.hpp"
#include "shell/settings/base_address.hpp"

namespace qel {
namespace {

using namespace shell::settings;
using testing::built_context;

const ShellSettings& settings() { return built_context().settings; }

TEST(ShellSettingsValues, NamesArePresent) {
    EXPECT_EQ(settings().product_name, std::optional<std::string>("qel"));
    // This must match the text the identity's parsed version prints, "0.1.1".
    EXPECT_EQ(settings().version, std::optional<std::string>("0.1.1"));
    EXPECT_EQ(settings().identifier, "com.norvela.desktop");
    EXPECT_FALSE(settings().main_binary_name.has_value());
    EXPECT_FALSE(settings().schema.has_value());
}

TEST(ShellSettingsValues, AbsentFieldsAreAbsentAndEmptyListsArePresentAndEmpty) {
    const AppSettings& app = settings().app;
    EXPECT_FALSE(app.tray_icon.has_value());
    EXPECT_FALSE(app.directory_override.has_value());
    EXPECT_FALSE(app.private_platform_api);
    EXPECT_FALSE(app.global_api_object);
    EXPECT_FALSE(app.use_identifier_as_desktop_id);

    const SecuritySettings& security = app.security;
    EXPECT_FALSE(security.csp.has_value());
    EXPECT_FALSE(security.dev_csp.has_value());
    EXPECT_FALSE(security.headers.has_value());
    EXPECT_FALSE(security.freeze_prototype);
    // The setting holds its boolean form, false, rather than another alternative of
    // AssetCspSetting.
    EXPECT_EQ(security.disable_asset_csp_modification, AssetCspSetting(false));  // the flag form
    // The scope must be the allowed-paths alternative with an empty allow list, and the protocol
    // itself is off.
    ASSERT_TRUE(std::holds_alternative<AllowedPaths>(security.asset_protocol.scope));
    EXPECT_TRUE(std::get<AllowedPaths>(security.asset_protocol.scope).allow.empty());
    EXPECT_FALSE(security.asset_protocol.enable);
    EXPECT_TRUE(std::holds_alternative<BrownfieldPattern>(security.pattern));
    EXPECT_TRUE(security.capabilities.empty());

    const FrontendSettings& frontend = settings().frontend;
    EXPECT_FALSE(frontend.runner.has_value());
    EXPECT_FALSE(frontend.dev_url.has_value());
    EXPECT_FALSE(frontend.before_dev_command.has_value());
    EXPECT_FALSE(frontend.before_build_command.has_value());
    EXPECT_FALSE(frontend.before_bundle_command.has_value());
    EXPECT_FALSE(frontend.features.has_value());
    EXPECT_TRUE(frontend.additional_watch_folders.empty());
    EXPECT_FALSE(frontend.remove_unused_commands);
    EXPECT_TRUE(frontend.watch_frontend);

    EXPECT_TRUE(settings().plugin_settings.empty());
}

TEST(ShellSettingsValues, FrontendAddressIsTheWebHostRootAndTheBaseAddress) {
    const auto& address = settings().frontend.frontend_address;
    ASSERT_TRUE(address.has_value());
    // The address is a variant, so the assertion guards the std::get below against
    // bad_variant_access.
    ASSERT_TRUE(std::holds_alternative<shell::url::Url>(*address));
    const shell::url::Url& url = std::get<shell::url::Url>(*address);
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.host(), testing::kExpectedWebHost);
    EXPECT_EQ(url.pathname(), "/");
    // base_address must give back exactly the stored frontend address, with "/" as its path.
    EXPECT_EQ(base_address(settings().frontend), url);

    // The main window's page has the base address's origin.
    const auto& page = std::get<ExternalUrl>(settings().app.windows.at(0).url).url;
    // Origin tuples compare scheme, host and port, so the page "/app" and the root "/" share an
    // origin while their paths differ.
    EXPECT_EQ(page.origin_tuple(), url.origin_tuple());
}

TEST(ShellSettingsValues, AppPathsResolveAgainstTheWebHostRoot) {
    const shell::url::Url base = base_address(settings().frontend);
    // index.html resolves to the base itself, while another name such as "agenda" becomes
    // "/agenda" on the web host.
    EXPECT_EQ(resolve_app_path(base, "index.html"), base);
    const auto agenda = resolve_app_path(base, "agenda");
    ASSERT_TRUE(agenda.has_value());
    EXPECT_EQ(agenda->href(), "https://" + std::string(testing::kExpectedWebHost) + "/agenda");
}

TEST(ShellSettingsValues, WebviewDataFolderIsTheLocalDataFolderWithTheIdentifier) {
    // Fixed base folders are used instead of the real home folders, so the result does not depend
    // on the machine running the test.
    const shell::paths::UserBaseFolders bases{.data = "/home/u/.local/share",
                                              .config = "/home/u/.config",
                                              .cache = "/home/u/.cache"};
    const auto folders = shell::paths::webview_folders(shell::paths::app_directories(
        bases, settings().identifier, settings().app.directory_override));
    // With no directory override, the identifier becomes the folder name under both the data base
    // and the cache base.
    EXPECT_EQ(folders.data, std::filesystem::path("/home/u/.local/share/com.norvela.desktop"));
    EXPECT_EQ(folders.cache, std::filesystem::path("/home/u/.cache/com.norvela.desktop"));
}

}  // namespace
}  // namespace qel
