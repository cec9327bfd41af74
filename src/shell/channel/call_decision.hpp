#pragma once

// The access decision for one page call whose invoke key matched: refuse it with an error text,
// or send it on to a command group or to the builder's command handler.

#include "shell/access/access_gate.hpp"
#include "shell/channel/command_handler.hpp"
#include "shell/channel/command_registry.hpp"
#include "shell/channel/guarded_gate.hpp"
#include "shell/channel/reply.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <variant>

namespace shell::channel {

// Where the call comes from, as the host knows it.
struct CallSite {
    const access::CallOrigin& origin;
    std::string_view window_label;
    std::string_view webview_label;
};

struct AnswerError {
    std::string text;
};
struct RunGroupCommand {
    CommandGroup* group;  // registered, never null
    std::string command;
};
struct RunBuilderCommand {
    std::string command;
};

using Decision = std::variant<AnswerError, RunGroupCommand, RunBuilderCommand>;

// Resolves `command` against the gate (under its lock), then:
//   - a plain command from a local origin, while the gate's own-catalogue flag is unset, goes to
//     the builder's handler;
//   - any other call passes only when it is exactly the data-channel fetch command or the gate
//     returned grants; otherwise "Command " + command + " not allowed by ACL";
//   - a passed group-form call goes to its group, or is answered "plugin " + group + " not found"
//     when no group has that name; a passed plain command goes to the builder's handler.
[[nodiscard]] Decision decide(std::string_view command, const CallSite& site, const GuardedGate& gate,
                              const CommandRegistry& registry);

// Runs a decision: an error answers with its text; a command that its group or the handler does
// not handle answers "Command " + command + " not found".
[[nodiscard]] Reply carry_out(const Decision& decision, const nlohmann::json& args,
                              const CommandHandler& builder_handler);

}  // namespace shell::channel
