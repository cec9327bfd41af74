// A launch-context library whose builder fails fatally, linked with the program's own entry
// point to show what start-up does when the context cannot be built.

#include "launch_context/launch_context.hpp"
#include "shell/runtime/fatal.hpp"

namespace qel {

shell::context::LaunchContext make_launch_context(shell::assets::AssetTable, std::source_location where) {
    shell::runtime::fatal("the launch context cannot be built in this test", where);
}

shell::context::LaunchContext build_launch_context_on_thread(shell::assets::AssetTable asset_table,
                                                             std::source_location where) {
    return make_launch_context(std::move(asset_table), where);
}

}  // namespace qel
