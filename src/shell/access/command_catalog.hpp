#pragma once

// The access catalogue of one command group: the permissions that a grant may name, and the
// bundles that gather them. Every map here is a std::map keyed by std::string, whose operator<
// compares byte by byte (as unsigned char) with a prefix ordered first; std::less<> lets lookups
// take a string_view without building a string.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shell::access {

enum class TargetPlatform : std::uint8_t { Windows, Linux, MacOS, Android, Ios };

// One named permission, allowing or denying commands of its group.
struct CommandPermission {
    std::string identifier{};  // equal to its key in the catalogue's permission map
    std::optional<std::string> description{};
    std::vector<std::string> allowed_commands{};
    std::vector<std::string> denied_commands{};
    std::optional<std::vector<nlohmann::json>> allowed_scopes{};
    std::optional<std::vector<nlohmann::json>> denied_scopes{};
    std::optional<std::vector<TargetPlatform>> platforms{};
    std::optional<std::uint64_t> version{};  // never 0 when present
    friend bool operator==(const CommandPermission&, const CommandPermission&) = default;
};

// A named list of permission or bundle names, kept in its stored order.
struct PermissionBundle {
    std::string identifier{};
    std::string description{};  // always present, may be empty
    std::vector<std::string> members{};
    friend bool operator==(const PermissionBundle&, const PermissionBundle&) = default;
};

using PermissionMap = std::map<std::string, CommandPermission, std::less<>>;
using BundleMap = std::map<std::string, PermissionBundle, std::less<>>;

struct CommandCatalog {
    std::optional<PermissionBundle> default_bundle{};
    PermissionMap permissions{};
    BundleMap bundles{};
    std::optional<nlohmann::json> scope_schema{};
    friend bool operator==(const CommandCatalog&, const CommandCatalog&) = default;
};

// Catalogue name ("core", "core:window", ...) -> catalogue.
using CatalogueMap = std::map<std::string, CommandCatalog, std::less<>>;

// Inserts `permission` under `identifier`. When the identifier is already present, the stored key
// stays, the stored permission is replaced and handed back; otherwise a new entry is made.
std::optional<CommandPermission> insert_permission(PermissionMap& permissions, std::string identifier,
                                                   CommandPermission permission);

// The same rule for a catalogue under its name.
std::optional<CommandCatalog> insert_catalogue(CatalogueMap& catalogues, std::string name,
                                               CommandCatalog catalogue);

}  // namespace shell::access
