/*
 * Turns the static group tables into shell::access catalogues. make_catalogue_map inserts the
 * empty "core" catalogue and then one catalogue per entry of kGroups, each built by
 * make_group_catalogue. That function walks a table's commands twice, once per PermissionKind, so
 * every allow permission comes before every deny permission. Each permission names a single
 * command and takes its identifier, which is also its key in the catalogue, from
 * permission_identifier.
 */
#include "launch_context/access_catalogues.hpp"

#include <algorithm>

namespace qel {
namespace {

using shell::access::CommandCatalog;
using shell::access::CommandPermission;
using shell::access::PermissionBundle;

constexpr std::string_view kDefaultBundle = "default";

// The bundle's members are copied as written, in stored order; nothing checks that they name
// permissions of the catalogue.
PermissionBundle default_bundle(std::span<const std::string_view> members) {
    return PermissionBundle{.identifier = std::string(kDefaultBundle),
                            .description = std::string(),
                            .members = std::vector<std::string>(members.begin(), members.end())};
}

CommandPermission make_permission(PermissionKind kind, std::string_view command) {
    // Not a braced list: its elements would be copied out of the initializer_list.
    std::vector<std::string> named;
    // Only one of the two tests below matches kind, so named is moved at most once and the other
    // list stays empty.
    named.reserve(1);
    named.emplace_back(command);
    return CommandPermission{
        .identifier = permission_identifier(kind, command),
        .description = std::nullopt,
        .allowed_commands = kind == PermissionKind::Allow ? std::move(named) : std::vector<std::string>{},
        .denied_commands = kind == PermissionKind::Deny ? std::move(named) : std::vector<std::string>{},
        .allowed_scopes = std::nullopt,
        .denied_scopes = std::nullopt,
        .platforms = std::nullopt,
        .version = std::nullopt,
    };
}

}  // namespace

std::string permission_identifier(PermissionKind kind, std::string_view command) {
    const std::string_view prefix = kind == PermissionKind::Allow ? "allow-" : "deny-";
    std::string identifier;
    identifier.reserve(prefix.size() + command.size());
    identifier.append(prefix).append(command);
    // Replacement starts after the prefix, so only the command changes: Allow with "set_app_theme"
    // gives "allow-set-app-theme".
    std::replace(identifier.begin() + static_cast<std::ptrdiff_t>(prefix.size()), identifier.end(),
                 '_', '-');
    return identifier;
}

CommandCatalog make_group_catalogue(const catalogues::GroupCatalogueTable& table) {
    CommandCatalog catalogue{.default_bundle = default_bundle(table.default_members),
                             .permissions = {},
                             .bundles = {},
                             .scope_schema = std::nullopt};
    for (const PermissionKind kind : {PermissionKind::Allow, PermissionKind::Deny}) {
        for (const std::string_view command : table.commands) {
            CommandPermission permission = make_permission(kind, command);
            // The key is copied before the call because argument evaluation order is unspecified,
            // and permission may already have been moved from when its identifier is read.
            std::string key = permission.identifier;
            // Every identifier is new within its catalogue, so nothing is replaced.
            (void)shell::access::insert_permission(catalogue.permissions, std::move(key),
                                                   std::move(permission));
        }
    }
    return catalogue;
}

shell::access::CatalogueMap make_catalogue_map() {
    // The core catalogue holds no permissions; its default bundle only names the groups' default
    // bundles.
    shell::access::CatalogueMap catalogues;
    (void)shell::access::insert_catalogue(
        catalogues, std::string(catalogues::kCoreName),
        CommandCatalog{.default_bundle = default_bundle(catalogues::kCoreDefaultMembers),
                       .permissions = {},
                       .bundles = {},
                       .scope_schema = std::nullopt});
    for (const catalogues::GroupCatalogueTable* table : catalogues::kGroups) {
        (void)shell::access::insert_catalogue(catalogues, std::string(table->name),
                                              make_group_catalogue(*table));
    }
    return catalogues;
}

}  // namespace qel
