/*
 * Data for "core:image": five commands, each allowed by the default bundle, which lists the
 * identifiers that permission_identifier derives; for example, "from_bytes" becomes
 * "allow-from-bytes".
 */
#include "launch_context/catalogues/catalogue_table.hpp"

#include <array>

namespace qel::catalogues {
namespace {

constexpr std::array<std::string_view, 5> kCommands = {"from_bytes", "from_path", "new", "rgba",
                                                       "size"};

constexpr std::array<std::string_view, 5> kDefault = {
    "allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size",
};

}  // namespace

constinit const GroupCatalogueTable kImage{
    .name = "core:image", .commands = kCommands, .default_members = kDefault};

}  // namespace qel::catalogues
