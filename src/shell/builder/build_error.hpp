#pragma once

// Why the shell could not be built.

#include <string>

namespace shell::builder {

struct BuildError {
    enum class Kind {
        EventLoopCreation,     // no display, or not on the main thread
        PluginInitialization,  // a command group rejected its settings
        WebProcessSandbox,     // bubblewrap cannot make the web process's sandbox
    };
    Kind kind = Kind::EventLoopCreation;
    std::string detail;  // the cause's own debug text

    // The kind's name with its details: `EventLoopCreation(NoDisplay("cannot open display: :5"))`.
    [[nodiscard]] std::string debug_text() const;
};

}  // namespace shell::builder
