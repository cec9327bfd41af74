/*
 * Data for "core:resources": the single command "close", and a default bundle holding its one
 * allow permission, "allow-close".
 */
#include "launch_context/catalogues/catalogue_table.hpp"

#include <array>

namespace qel::catalogues {
namespace {

constexpr std::array<std::string_view, 1> kCommands = {"close"};
constexpr std::array<std::string_view, 1> kDefault = {"allow-close"};

}  // namespace

constinit const GroupCatalogueTable kResources{
    .name = "core:resources", .commands = kCommands, .default_members = kDefault};

}  // namespace qel::catalogues
