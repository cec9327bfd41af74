// qel's entry point: takes the shell's builder at its defaults, has the launch context built on a
// worker thread with an 8 MiB stack, and runs the shell with it. The command line is never read.

#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "launch_context/launch_context.hpp"
#include "shell/assets/asset_table.hpp"
#include "shell/builder/shell_builder.hpp"
#include "shell/runtime/backtrace.hpp"
#include "shell/runtime/fatal.hpp"
#include "shell/runtime/spawn.hpp"

namespace {

// The launch context is one long straight-line routine; it gets a stack of its own.
constexpr std::size_t kContextWorkerStack = 8 * 1024 * 1024;
constexpr std::string_view kContextWorkerName = "launch-context-creator";
constexpr std::string_view kContextWorkerFailed =
    "the generated launch context failed during its creation\n";

void start_qel() {
    shell::builder::ShellBuilder builder;
    auto asset_table = shell::assets::AssetTable::empty();

    auto worker = shell::runtime::spawn(
        std::string(kContextWorkerName), kContextWorkerStack,
        [asset_table = std::move(asset_table)]() mutable {
            return qel::build_launch_context_on_thread(std::move(asset_table));
        });
    if (!worker.ok()) {
        shell::runtime::fatal("unable to create thread with 8MiB stack: " +
                              worker.error().debug_text());
    }
    auto outcome = std::move(worker).value().join();
    if (!outcome.ok()) {
        // The worker has written its own report; nothing of this thread is cleaned up.
        shell::runtime::write_to_stderr(kContextWorkerFailed);
        std::exit(101);
    }
    shell::context::LaunchContext context = std::move(outcome).value();

    auto built = std::move(builder).run(std::move(context));
    if (!built.ok()) {
        shell::runtime::fatal("impossible de lancer qel: " + built.error().debug_text());
    }
}

}  // namespace

int main() {
    try {
        start_qel();
    } catch (const shell::runtime::FatalError&) {
        // The report was written where the error was met.
        return 101;
    }
    return 0;
}
