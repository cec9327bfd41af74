// A launch-context library whose builder asks for more memory than any system has, linked with
// the program's own entry point to show how a failed allocation ends start-up.

#include <cstddef>
#include <new>

#include "launch_context/launch_context.hpp"

namespace qel {

namespace {
volatile std::size_t g_request = std::size_t{1} << 62;
void* volatile g_sink = nullptr;
}  // namespace

shell::context::LaunchContext make_launch_context(shell::assets::AssetTable asset_table,
                                                  std::source_location where) {
    g_sink = ::operator new(g_request);
    (void)asset_table;
    (void)where;
    throw std::bad_alloc();  // not reached: the failed allocation aborts
}

shell::context::LaunchContext build_launch_context_on_thread(shell::assets::AssetTable asset_table,
                                                             std::source_location where) {
    return make_launch_context(std::move(asset_table), where);
}

}  // namespace qel
