#pragma once

// The ten access catalogues, made from the tables in catalogues/ by the naming rule: for each
// command c of a group, "allow-" + c' allows exactly c and "deny-" + c' denies exactly c, where
// c' is c with every "_" written as "-".

#include <string>
#include <string_view>

#include "launch_context/catalogues/catalogue_table.hpp"
#include "shell/access/command_catalog.hpp"

namespace qel {

enum class PermissionKind { Allow, Deny };

// "allow-" or "deny-" followed by `command` with "_" written as "-".
[[nodiscard]] std::string permission_identifier(PermissionKind kind, std::string_view command);

// One group's catalogue: its "default" bundle, then the allow permissions in command order, then
// the deny permissions; no further bundles, no scope schema.
[[nodiscard]] shell::access::CommandCatalog make_group_catalogue(
    const catalogues::GroupCatalogueTable& table);

// "core", then the nine group catalogues, in that order.
[[nodiscard]] shell::access::CatalogueMap make_catalogue_map();

}  // namespace qel
