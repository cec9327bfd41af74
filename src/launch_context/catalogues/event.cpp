/*
 * Data for "core:event": four commands, and a default bundle that allows all four, listed in its
 * own order rather than in the commands' byte order.
 */
#include "launch_context/catalogues/catalogue_table.hpp"

#include <array>

namespace qel::catalogues {
namespace {

constexpr std::array<std::string_view, 4> kCommands = {"emit", "emit_to", "listen", "unlisten"};

constexpr std::array<std::string_view, 4> kDefault = {
    "allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to",
};

}  // namespace

constinit const GroupCatalogueTable kEvent{
    .name = "core:event", .commands = kCommands, .default_members = kDefault};

}  // namespace qel::catalogues
