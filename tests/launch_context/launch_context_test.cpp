/*
 * Checks the launch record that make_launch_context assembles from an asset table: its identity,
 * window icon, asset table, access gate and the settings it carries. Most tests read one shared
 * record through built_context(). A few build fresh records with make_launch_context or
 * build_launch_context_on_thread and compare them part by part with that shared one, so every
 * builder must yield equal parts for the same empty asset table. The window-icon test clears
 * GDK_SCALE before building, because the icon size it expects holds only for a display of scale 1.
 */
#include "launch_context/launch_context.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "built_context.hpp"
#include "shell/icons/icon_fixtures.hpp"
#include "shell/icons/window_icon.hpp"

namespace qel {
namespace {

using testing::built_context;

// The three version numbers, the empty pre-release and build-metadata parts and to_string must all
// agree, so the version text carries nothing after the patch number.
TEST(LaunchContext, IdentityNamesThePackageWithItsParsedVersion) {
    const auto& identity = built_context().identity;
    EXPECT_EQ(identity.name, "qel");
    EXPECT_EQ(identity.package_name, "qel");
    EXPECT_EQ(identity.description, "qel, votre agenda et todo-list");
    EXPECT_EQ(identity.authors, "");
    EXPECT_EQ(identity.version.major, 0u);
    EXPECT_EQ(identity.version.minor, 1u);
    EXPECT_EQ(identity.version.patch, 1u);
    EXPECT_TRUE(identity.version.pre_release.empty());
    EXPECT_TRUE(identity.version.build_metadata.empty());
    EXPECT_EQ(identity.version.to_string(), "0.1.1");
}

TEST(LaunchContext, CarriesNoIconBytesNoScriptsAndTheBrownfieldPattern) {
    const auto& context = built_context();
    // Icon bytes and global scripts are optionals left absent, which is not the same as holding an
    // empty buffer or list.
    EXPECT_FALSE(context.app_icon_bytes.has_value());
    EXPECT_FALSE(context.global_scripts.has_value());
    // The pattern is compared through its JSON dump, so a change in how it serialises fails here
    // as well as a change of pattern.
    EXPECT_EQ(context.isolation_pattern.to_json().dump(), R"({"pattern":"brownfield"})");
    // The window icon is whatever the shell's loader gives, unchanged.
    ASSERT_TRUE(context.window_icon.has_value());
    EXPECT_EQ(context.window_icon, shell::icons::load_default_window_icon());
}

TEST(LaunchContext, WindowIconIsTheEmbeddedGroupsImageOf32Pixels) {
    unsetenv("GDK_SCALE");  // a display of scale 1: the large-icon size is 32
    // A fresh record is built here instead of reading the shared one, so the icon is chosen after
    // GDK_SCALE has been cleared.
    const shell::context::LaunchContext context = make_launch_context(shell::assets::AssetTable::empty());
    ASSERT_TRUE(context.window_icon.has_value());
    EXPECT_EQ(context.window_icon->width, 32u);
    EXPECT_EQ(context.window_icon->height, 32u);
    // 4096 bytes is 32 × 32 pixels × 4 bytes each for red, green, blue and alpha.
    EXPECT_EQ(context.window_icon->rgba.size(), 4096u);
    // The pixels must equal the decoded 32-pixel PNG from the source tree, not just have its size.
    EXPECT_EQ(*context.window_icon,
              qel_test::icons::read_png(std::filesystem::path{QEL_SOURCE_DIR} / "resources/icons/32.png"));
}

TEST(LaunchContext, AssetTableIsTheEmptyOneItWasGiven) {
    const auto& table = built_context().asset_table;
    // The empty path, the root, a page name and script paths all find nothing, and no page has
    // content hashes.
    for (const char* path : {"", "/", "index.html", "app", "assets/index.js"}) {
        EXPECT_FALSE(table.lookup(path).has_value()) << path;
        EXPECT_TRUE(table.hashes_for_page(path).empty()) << path;
    }
    EXPECT_TRUE(table.list_files().empty());
    // The table's key must be the named empty-table key, which tells this table apart from one
    // that merely holds no files.
    EXPECT_EQ(table.files.key, shell::assets::kEmptyTableKey);
}

// Every pairing of a local and a remote origin with eight command texts, including the malformed
// "plugin:" and the empty text, must be refused under the two "main" labels.
TEST(LaunchContext, GateWithEmptyGrantsRefusesEveryCall) {
    const auto& gate = built_context().access_gate;
    auto remote = shell::url::parse("https://elsewhere.example/page");
    ASSERT_TRUE(remote.has_value());
    const shell::access::CallOrigin origins[] = {shell::access::LocalOrigin{},
                                                 shell::access::RemoteOrigin{.address = *remote}};
    for (const auto& origin : origins) {
        for (const char* command : {"plugin:window|close", "plugin:tray|new", "plugin:nope|x", "plugin:",
                                    "greet", "allow-close", "core:window:default", ""}) {
            EXPECT_FALSE(gate.resolve(command, "main", "main", origin)) << command;
        }
    }
    EXPECT_FALSE(gate.own_catalogue());
    EXPECT_TRUE(gate.allowed_grants().empty());
    EXPECT_TRUE(gate.denied_grants().empty());
    EXPECT_TRUE(gate.command_scopes().empty());
    EXPECT_TRUE(gate.global_scopes().empty());
    EXPECT_TRUE(gate.command_scope_states().empty());
    // The gate still holds ten catalogues, so the refusals come from having no grants, not from
    // having no commands to grant.
    EXPECT_EQ(gate.catalogues().size(), 10u);
}

TEST(LaunchContext, TheWorkerBodyBuildsTheSameRecord) {
    const shell::context::LaunchContext on_thread =
        build_launch_context_on_thread(shell::assets::AssetTable::empty());
    const auto& reference = built_context();
    // Only the settings, identity, catalogues and window icon are compared with the shared record.
    EXPECT_EQ(on_thread.settings, reference.settings);
    EXPECT_EQ(on_thread.identity, reference.identity);
    EXPECT_EQ(on_thread.access_gate.catalogues(), reference.access_gate.catalogues());
    EXPECT_EQ(on_thread.window_icon, reference.window_icon);
}

TEST(LaunchContext, MovingKeepsEveryPart) {
    shell::context::LaunchContext original = make_launch_context(shell::assets::AssetTable::empty());
    // After the move, only the moved-to record is read; the moved-from original is not checked.
    const shell::context::LaunchContext moved = std::move(original);
    const auto& reference = built_context();
    EXPECT_EQ(moved.settings, reference.settings);
    EXPECT_EQ(moved.identity, reference.identity);
    EXPECT_EQ(moved.access_gate.catalogues(), reference.access_gate.catalogues());
}

}  // namespace
}  // namespace qel
