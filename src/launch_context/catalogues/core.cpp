/*
 * Lists the top catalogue's bundle members and the order in which make_catalogue_map builds the
 * nine groups.
 */
#include "launch_context/catalogues/catalogue_table.hpp"

#include <array>

namespace qel::catalogues {
namespace {

// Each member is a group's name plus ":default"; their order differs from kGroupOrder and is kept
// as stored.
constexpr std::array<std::string_view, 9> kMembers = {
    "core:path:default", "core:event:default",     "core:window:default",
    "core:webview:default", "core:app:default",    "core:image:default",
    "core:resources:default", "core:menu:default", "core:tray:default",
};

constexpr std::array<const GroupCatalogueTable*, 9> kGroupOrder = {
    &kApp, &kEvent, &kImage, &kMenu, &kPath, &kResources, &kTray, &kWebview, &kWindow,
};

}  // namespace

constinit const std::span<const std::string_view> kCoreDefaultMembers = kMembers;
constinit const std::span<const GroupCatalogueTable* const> kGroups = kGroupOrder;

}  // namespace qel::catalogues
