/*
 * Tests insertion into permission and catalogue maps. A new identifier or name adds an entry and
 * returns nothing. A present one is replaced, and the earlier value is handed back. Catalogue
 * names are iterated in unsigned byte order, with a prefix before any longer name.
 */
#include "shell/access/command_catalog.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace shell::access {
namespace {

CommandPermission allowing(std::string identifier, std::string command) {
    return CommandPermission{.identifier = std::move(identifier),
                             .allowed_commands = {std::move(command)}};
}

TEST(InsertPermission, NewIdentifierMakesAnEntry) {
    PermissionMap permissions;
    // An empty optional means there was no earlier entry under that identifier.
    EXPECT_FALSE(insert_permission(permissions, "allow-close", allowing("allow-close", "close")));
    ASSERT_EQ(permissions.size(), 1u);
    EXPECT_EQ(permissions.at("allow-close").allowed_commands, std::vector<std::string>{"close"});
}

TEST(InsertPermission, PresentIdentifierIsReplacedAndTheEarlierOneHandedBack) {
    PermissionMap permissions;
    (void)insert_permission(permissions, "allow-close", allowing("allow-close", "first"));
    const auto earlier = insert_permission(permissions, "allow-close", allowing("allow-close", "second"));
    ASSERT_TRUE(earlier.has_value());
    EXPECT_EQ(earlier->allowed_commands, std::vector<std::string>{"first"});
    ASSERT_EQ(permissions.size(), 1u);
    EXPECT_EQ(permissions.at("allow-close").allowed_commands, std::vector<std::string>{"second"});
}

TEST(InsertCatalogue, SameRuleByName) {
    CatalogueMap catalogues;
    EXPECT_FALSE(insert_catalogue(catalogues, "core:menu", CommandCatalog{}));
    CommandCatalog replacement{.default_bundle = PermissionBundle{.identifier = "default"}};
    // The earlier catalogue had no default bundle and the replacement has one, which is how the
    // test tells old from new.
    const auto earlier = insert_catalogue(catalogues, "core:menu", std::move(replacement));
    ASSERT_TRUE(earlier.has_value());
    EXPECT_FALSE(earlier->default_bundle.has_value());
    ASSERT_EQ(catalogues.size(), 1u);
    EXPECT_TRUE(catalogues.at("core:menu").default_bundle.has_value());
}

TEST(CatalogueMap, KeysCompareByteByByteWithAPrefixFirst) {
    CatalogueMap catalogues;
    for (const char* name : {"core:window", "core:app", "core", "core:a", "core-", "core:\xff", "cor"}) {
        (void)insert_catalogue(catalogues, name, CommandCatalog{});
    }
    std::vector<std::string> order;
    // The map's iteration order is what is checked. A name that is a prefix of another comes
    // first, so "cor" precedes "core".
    for (const auto& [name, catalogue] : catalogues) {
        order.push_back(name);
    }
    // '-' (0x2d) < ':' (0x3a) < letters < 0xff: bytes compare as unsigned.
    EXPECT_EQ(order, (std::vector<std::string>{"cor", "core", "core-", "core:a", "core:app",
                                               "core:window", "core:\xff"}));
}

}  // namespace
}  // namespace shell::access
