/*
 * Data for "core:path": eight commands, all allowed by the default bundle, whose members follow
 * their own stored order, starting with "allow-resolve-directory", rather than byte order.
 */
#include "launch_context/catalogues/catalogue_table.hpp"

#include <array>

namespace qel::catalogues {
namespace {

constexpr std::array<std::string_view, 8> kCommands = {
    "basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
    "resolve_directory",
};

constexpr std::array<std::string_view, 8> kDefault = {
    "allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
    "allow-dirname", "allow-extname", "allow-basename", "allow-is-absolute",
};

}  // namespace

constinit const GroupCatalogueTable kPath{
    .name = "core:path", .commands = kCommands, .default_members = kDefault};

}  // namespace qel::catalogues
