#pragma once

// The shell's application builder. The program takes it at its defaults and runs it with its
// launch context; the builder then owns the process until it ends.

#include "shell/builder/build_error.hpp"
#include "shell/channel/invoke_key.hpp"
#include "shell/context/launch_context.hpp"
#include "shell/support/result.hpp"

namespace shell::builder {

class ShellBuilder {
public:
    // Draws the run's invoke key from the system's random source.
    ShellBuilder();

    // Builds the shell from `context` on the calling thread, which must be the process's main
    // thread, and runs its event loop. When the loop ends (the last window closed) the process
    // exits with the loop's code, so on success this never returns. A build failure comes back as
    // the error. When the windows cannot be created at the loop's ready signal, the report
    // "Failed to setup app: ..." is written and FatalError leaves this call.
    [[nodiscard]] Status<BuildError> run(context::LaunchContext&& context) &&;

private:
    channel::InvokeKey invoke_key_;
};

}  // namespace shell::builder
