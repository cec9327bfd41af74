#pragma once

// The access catalogues as data: for each of the shell's command groups, its command names and
// the members of its "default" bundle; for the top catalogue "core", the members of its bundle.
// The permissions themselves are made from these tables by the naming rule
// (make_group_catalogue and permission_identifier, access_catalogues.hpp).

#include <span>
#include <string_view>

namespace qel::catalogues {

struct GroupCatalogueTable {
    std::string_view name;                              // "core:" + the group's name
    std::span<const std::string_view> commands;         // in ascending byte order
    std::span<const std::string_view> default_members;  // stored order, not sorted
};

extern const GroupCatalogueTable kApp;
extern const GroupCatalogueTable kEvent;
extern const GroupCatalogueTable kImage;
extern const GroupCatalogueTable kMenu;
extern const GroupCatalogueTable kPath;
extern const GroupCatalogueTable kResources;
extern const GroupCatalogueTable kTray;
extern const GroupCatalogueTable kWebview;
extern const GroupCatalogueTable kWindow;

// The nine group catalogues in the order in which they are built.
extern const std::span<const GroupCatalogueTable* const> kGroups;

// The top catalogue: its name and the members of its "default" bundle (the groups' default
// bundles by their full names, in stored order).
inline constexpr std::string_view kCoreName = "core";
extern const std::span<const std::string_view> kCoreDefaultMembers;

}  // namespace qel::catalogues
