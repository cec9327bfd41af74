/*
 * Formats a BuildError as its kind's name with the detail in parentheses; any kind other than the
 * first two prints as WebProcessSandbox.
 */
#include "shell/builder/build_error.hpp"

namespace shell::builder {

std::string BuildError::debug_text() const {
    const char* name = kind == Kind::EventLoopCreation      ? "EventLoopCreation"
                       : kind == Kind::PluginInitialization ? "PluginInitialization"
                                                            : "WebProcessSandbox";
    return std::string(name) + "(" + detail + ")";
}

}  // namespace shell::builder
