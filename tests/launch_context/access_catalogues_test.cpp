/*
 * Checks the access catalogues of the built launch context against fixed expectations: which
 * catalogues exist and in what order, how many permissions and default-bundle members each has,
 * and how permission keys are named and ordered. Every test reads the same context through
 * catalogues(), and catalogue() and position() look up one catalogue or one key, recording a
 * missing name as a failure. The counts are exact, so adding or removing one command in any group
 * changes several tests at once. The last test calls permission_identifier directly, the naming
 * rule the group keys are checked against.
 */
#include "launch_context/access_catalogues.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "built_context.hpp"

namespace qel {
namespace {

using shell::access::CatalogueMap;
using shell::access::CommandCatalog;

// The context behind this reference is a function-local static in built_context(), built on first
// use and shared by every test here.
const CatalogueMap& catalogues() { return testing::built_context().access_gate.catalogues(); }

const CommandCatalog& catalogue(std::string_view name) {
    const auto it = catalogues().find(name);
    EXPECT_NE(it, catalogues().end()) << name;
    return it->second;
}

// Position of `key` in the iteration order of `name`'s permission map.
std::ptrdiff_t position(std::string_view name, std::string_view key) {
    const auto& permissions = catalogue(name).permissions;
    const auto it = permissions.find(key);
    EXPECT_NE(it, permissions.end()) << name << " " << key;
    // The distance from begin() counts the keys ahead of `key` in map order, so two keys are
    // neighbours exactly when their positions differ by one.
    return std::distance(permissions.begin(), it);
}

// One expected row per catalogue. first_key and last_key are null for a catalogue with no
// permissions, which makes the loop skip its key checks.
struct Shape {
    const char* name;
    std::size_t permissions;
    std::size_t members;
    const char* first_key;
    const char* last_key;
    const char* first_member;
    const char* last_member;
};

TEST(AccessCatalogues, TenCatalogueInMapOrderWithTheirSizesAndEnds) {
    const Shape shapes[] = {
        {"core", 0, 9, nullptr, nullptr, "core:path:default", "core:tray:default"},
        {"core:app", 32, 8, "allow-app-hide", "deny-version", "allow-version",
         "allow-supports-multiple-windows"},
        {"core:event", 8, 4, "allow-emit", "deny-unlisten", "allow-listen", "allow-emit-to"},
        {"core:image", 10, 5, "allow-from-bytes", "deny-size", "allow-new", "allow-size"},
        {"core:menu", 44, 22, "allow-append", "deny-text", "allow-new", "allow-set-icon"},
        {"core:path", 16, 8, "allow-basename", "deny-resolve-directory", "allow-resolve-directory",
         "allow-is-absolute"},
        {"core:resources", 2, 1, "allow-close", "deny-close", "allow-close", "allow-close"},
        {"core:tray", 24, 12, "allow-get-by-id", "deny-set-visible", "allow-new",
         "allow-set-show-menu-on-left-click"},
        {"core:webview", 36, 4, "allow-clear-all-browsing-data", "deny-webview-size",
         "allow-get-all-webviews", "allow-internal-toggle-devtools"},
        {"core:window", 158, 28, "allow-activity-name", "deny-unminimize", "allow-get-all-windows",
         "allow-internal-toggle-maximize"},
    };
    // Rows are matched in the map's iteration order, so they must stay in that order; "core" comes
    // before "core:app" because it is a prefix of it.
    ASSERT_EQ(catalogues().size(), std::size(shapes));
    auto it = catalogues().begin();
    std::size_t permissions = 0;
    std::size_t members = 0;
    for (const Shape& shape : shapes) {
        ASSERT_EQ(it->first, shape.name);
        const CommandCatalog& c = it->second;
        ASSERT_TRUE(c.default_bundle.has_value()) << shape.name;
        EXPECT_EQ(c.permissions.size(), shape.permissions) << shape.name;
        ASSERT_EQ(c.default_bundle->members.size(), shape.members) << shape.name;
        EXPECT_EQ(c.default_bundle->members.front(), shape.first_member) << shape.name;
        EXPECT_EQ(c.default_bundle->members.back(), shape.last_member) << shape.name;
        if (shape.first_key != nullptr) {
            EXPECT_EQ(c.permissions.begin()->first, shape.first_key) << shape.name;
            EXPECT_EQ(c.permissions.rbegin()->first, shape.last_key) << shape.name;
        }
        permissions += c.permissions.size();
        members += c.default_bundle->members.size();
        ++it;
    }
    // The sums cross-check the rows: 0+32+8+10+44+16+2+24+36+158 gives 330 permissions, and
    // 9+8+4+5+22+8+1+12+4+28 gives 101 members.
    EXPECT_EQ(permissions, 330u);
    EXPECT_EQ(members, 101u);
}

TEST(AccessCatalogues, EveryCatalogueHasOnlyItsDefaultBundleWithAnEmptyDescription) {
    for (const auto& [name, c] : catalogues()) {
        ASSERT_TRUE(c.default_bundle.has_value()) << name;
        EXPECT_EQ(c.default_bundle->identifier, "default") << name;
        EXPECT_EQ(c.default_bundle->description, "") << name;
        EXPECT_TRUE(c.bundles.empty()) << name;
        EXPECT_FALSE(c.scope_schema.has_value()) << name;
    }
}

TEST(AccessCatalogues, CoreGathersTheNineGroupDefaultsInStoredOrder) {
    const CommandCatalog& core = catalogue("core");
    // core owns no permissions; its bundle only gathers the other groups' default bundles.
    EXPECT_TRUE(core.permissions.empty());
    EXPECT_EQ(core.default_bundle->members,
              (std::vector<std::string>{"core:path:default", "core:event:default", "core:window:default",
                                        "core:webview:default", "core:app:default", "core:image:default",
                                        "core:resources:default", "core:menu:default",
                                        "core:tray:default"}));
    for (const std::string& member : core.default_bundle->members) {
        // Dropping the eight characters of ":default" gives the group name, so "core:path:default"
        // must find a catalogue "core:path".
        const std::string group = member.substr(0, member.size() - std::string_view(":default").size());
        EXPECT_TRUE(catalogues().contains(group)) << member;
    }
}

// Each group permission allows or denies exactly one command by the naming rule, every command
// has one of each, and the bundle names allow permissions of its own catalogue.
TEST(AccessCatalogues, EveryGroupPermissionFollowsTheNamingRule) {
    std::set<std::string> commands;
    std::set<std::string> identifiers;
    for (const auto& [name, c] : catalogues()) {
        if (name == "core") {
            continue;
        }
        std::set<std::string> allowed;
        std::set<std::string> denied;
        for (const auto& [key, permission] : c.permissions) {
            EXPECT_EQ(permission.identifier, key);
            EXPECT_FALSE(permission.description.has_value()) << key;
            EXPECT_FALSE(permission.allowed_scopes.has_value()) << key;
            EXPECT_FALSE(permission.denied_scopes.has_value()) << key;
            EXPECT_FALSE(permission.platforms.has_value()) << key;
            EXPECT_FALSE(permission.version.has_value()) << key;
            EXPECT_EQ(key.find('_'), std::string::npos) << key;
            // Any key without the allow- prefix is read as a deny. The comparison with
            // permission_identifier below then fails for any other prefix.
            const bool allow = key.starts_with("allow-");
            const auto& named = allow ? permission.allowed_commands : permission.denied_commands;
            const auto& other = allow ? permission.denied_commands : permission.allowed_commands;
            ASSERT_EQ(named.size(), 1u) << key;
            EXPECT_TRUE(other.empty()) << key;
            const std::string& command = named.front();
            // Commands keep their underscores and contain no hyphens, while keys contain no
            // underscores, so the hyphen mapping can be compared exactly.
            EXPECT_EQ(command.find('-'), std::string::npos) << command;
            EXPECT_EQ(key, permission_identifier(allow ? PermissionKind::Allow : PermissionKind::Deny,
                                                 command));
            (allow ? allowed : denied).insert(command);
            commands.insert(command);
            identifiers.insert(key);
        }
        // Equal sets mean each command has both an allow key and a deny key. The size check shows
        // the map holds nothing besides these pairs; for example, 16 permissions in core:path
        // means 8 commands.
        EXPECT_EQ(allowed, denied) << name;
        EXPECT_EQ(allowed.size() * 2, c.permissions.size()) << name;
        for (const std::string& member : c.default_bundle->members) {
            EXPECT_TRUE(member.starts_with("allow-")) << name << " " << member;
            EXPECT_TRUE(c.permissions.contains(member)) << name << " " << member;
        }
    }
    // Both sets merge names that repeat across groups. The 330 group keys give 165 commands
    // counted per group, and 8 extra occurrences in other groups (such as "new") leave 157
    // commands and 314 keys.
    EXPECT_EQ(commands.size(), 157u);
    EXPECT_EQ(identifiers.size(), 314u);
}

TEST(AccessCatalogues, KeysOrderByteByByteWithPrefixesFirst) {
    const struct {
        const char* catalogue;
        const char* before;
        const char* after;
    } pairs[] = {
        {"core:app", "allow-set-dock-visibility", "allow-shell-version"},
        {"core:app", "allow-shell-version", "allow-supports-multiple-windows"},
        {"core:app", "allow-version", "deny-app-hide"},
        {"core:event", "allow-emit", "allow-emit-to"},
        {"core:menu", "allow-remove", "allow-remove-at"},
        {"core:menu", "allow-set-as-app-menu", "allow-set-as-help-menu-for-nsapp"},
        {"core:menu", "allow-set-as-help-menu-for-nsapp", "allow-set-as-window-menu"},
        {"core:menu", "allow-set-as-window-menu", "allow-set-as-windows-menu-for-nsapp"},
        {"core:menu", "allow-is-enabled", "allow-items"},
        {"core:tray", "allow-set-icon", "allow-set-icon-as-template"},
        {"core:tray", "allow-set-icon-as-template", "allow-set-icon-with-as-template"},
        {"core:tray", "allow-set-icon-with-as-template", "allow-set-menu"},
        {"core:tray", "allow-set-temp-dir-path", "allow-set-title"},
        {"core:tray", "allow-set-title", "allow-set-tooltip"},
        {"core:webview", "allow-create-webview", "allow-create-webview-window"},
        {"core:webview", "allow-set-webview-zoom", "allow-webview-close"},
        {"core:webview", "allow-webview-show", "allow-webview-size"},
        {"core:window", "allow-set-fullscreen", "allow-set-fullscreen-on-monitor"},
        {"core:window", "allow-set-size", "allow-set-size-constraints"},
        {"core:window", "allow-set-size-constraints", "allow-set-skip-taskbar"},
        {"core:window", "allow-is-maximizable", "allow-is-maximized"},
        {"core:window", "allow-set-max-size", "allow-set-maximizable"},
    };
    // Each pair must be adjacent, so no key can sort between them. Comparison is byte by byte: a
    // prefix sorts right before its extension ("allow-emit", then "allow-emit-to"), and '-' sorts
    // before letters, so "allow-set-max-size" comes before "allow-set-maximizable".
    for (const auto& p : pairs) {
        EXPECT_EQ(position(p.catalogue, p.after), position(p.catalogue, p.before) + 1)
            << p.catalogue << ": " << p.before << " then " << p.after;
    }
}

TEST(AccessCatalogues, IdentifiersWithUnderscoresFindNothing) {
    const struct {
        const char* catalogue;
        const char* key;
    } lookups[] = {
        {"core:event", "allow-emit_to"},
        {"core:menu", "allow-set_as_windows_menu_for_nsapp"},
        {"core:tray", "allow-set_temp_dir_path"},
        {"core:window", "allow-is_always_on_top"},
        {"core:window", "deny-set_title"},
        {"core:window", "set_title"},
        {"core:app", "allow-shell_version"},
    };
    // Lookups are exact, with no folding of '_' into '-', so a command name must go through the
    // hyphenating rule before it can find its key.
    for (const auto& l : lookups) {
        EXPECT_FALSE(catalogue(l.catalogue).permissions.contains(l.key)) << l.catalogue << " " << l.key;
    }
    // Inside the entry, the command keeps its underscores; only the key is hyphenated.
    EXPECT_EQ(catalogue("core:event").permissions.at("allow-emit-to").allowed_commands,
              std::vector<std::string>{"emit_to"});
    EXPECT_EQ(catalogue("core:window").permissions.at("deny-set-title").denied_commands,
              std::vector<std::string>{"set_title"});
}

TEST(AccessCatalogues, SharedCommandNamesAreSeparateEntriesOfEachCatalogue) {
    for (const char* name : {"core:image", "core:menu", "core:tray"}) {
        // Each of the three catalogues holds its own "allow-new" entry, which makes it one of the
        // cross-group repeats behind the 314 distinct keys.
        const auto& permission = catalogue(name).permissions.at("allow-new");
        EXPECT_EQ(permission.allowed_commands, std::vector<std::string>{"new"}) << name;
    }
    EXPECT_FALSE(catalogue("core:window").permissions.contains("allow-new"));
    for (const char* name : {"core:tray", "core:window"}) {
        EXPECT_TRUE(catalogue(name).permissions.contains("deny-set-title")) << name;
    }
}

TEST(AccessCatalogues, BundlesLeaveOutWhatTheirGroupsDoNotDefault) {
    const struct {
        const char* catalogue;
        const char* member;
    } outside[] = {
        {"core:app", "allow-exit"},           {"core:app", "allow-app-hide"},
        {"core:app", "allow-set-app-theme"},  {"core:webview", "allow-print"},
        {"core:webview", "allow-create-webview"}, {"core:webview", "allow-set-webview-zoom"},
        {"core:window", "allow-close"},       {"core:window", "allow-set-title"},
        {"core:window", "allow-start-dragging"},
    };
    // Each member exists as a permission of its catalogue yet is absent from the default bundle,
    // so a bundle is a chosen subset rather than every allow- key.
    for (const auto& o : outside) {
        const auto& c = catalogue(o.catalogue);
        EXPECT_TRUE(c.permissions.contains(o.member)) << o.member;
        const auto& members = c.default_bundle->members;
        EXPECT_EQ(std::find(members.begin(), members.end(), o.member), members.end()) << o.member;
    }
    // Stored order, not sorted: "allow-emit" comes third in the event bundle.
    EXPECT_EQ(catalogue("core:event").default_bundle->members,
              (std::vector<std::string>{"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}));
}

TEST(PermissionIdentifier, WritesUnderscoresAsHyphensAfterThePrefix) {
    EXPECT_EQ(permission_identifier(PermissionKind::Allow, "set_as_help_menu_for_nsapp"),
              "allow-set-as-help-menu-for-nsapp");
    EXPECT_EQ(permission_identifier(PermissionKind::Deny, "close"), "deny-close");
    // Every underscore is replaced, leading and trailing ones included, and nothing is collapsed:
    // "_x_" becomes "-x-" after the "deny-" prefix.
    EXPECT_EQ(permission_identifier(PermissionKind::Deny, "_x_"), "deny--x-");
}

}  // namespace
}  // namespace qel
