/*
 * Turns a page call whose key has been checked into a decision, then into a reply. decide consults
 * the access gate and the registry; carry_out runs the chosen group or the builder's handler, or
 * answers with the refusal text.
 */
#include "shell/channel/call_decision.hpp"

#include "shell/channel/data_channel_group.hpp"
#include "shell/channel/group_form.hpp"

namespace shell::channel {
namespace {

std::string not_found(std::string_view command) {
    return "Command " + std::string(command) + " not found";
}

}  // namespace

Decision decide(std::string_view command, const CallSite& site, const GuardedGate& gate,
                const CommandRegistry& registry) {
    // Grants are resolved before any branch is taken, so the gate is asked about every call, even
    // one that never uses them.
    const auto grants = gate.resolve(command, site.window_label, site.webview_label, site.origin);
    const auto group_form = split_group_form(command);
    const bool local = std::holds_alternative<access::LocalOrigin>(site.origin);

    // For example, a plain "greet" from a local origin skips the grant check entirely, unless the
    // gate keeps its own catalogue.
    if (!group_form && local && !gate.own_catalogue()) {
        return RunBuilderCommand{.command = std::string(command)};
    }
    const bool granted = grants.has_value() && !grants->empty();
    // The data-channel fetch command passes without grants; any other command needs a non-empty
    // grant list.
    if (command != kDataChannelFetchCommand && !granted) {
        return AnswerError{.text = "Command " + std::string(command) + " not allowed by ACL"};
    }
    if (!group_form) {
        return RunBuilderCommand{.command = std::string(command)};
    }
    CommandGroup* group = registry.find(group_form->group);
    if (group == nullptr) {
        return AnswerError{.text = "plugin " + std::string(group_form->group) + " not found"};
    }
    return RunGroupCommand{.group = group, .command = std::string(group_form->command)};
}

Reply carry_out(const Decision& decision, const nlohmann::json& args,
                const CommandHandler& builder_handler) {
    if (const auto* error = std::get_if<AnswerError>(&decision)) {
        return ReplyError{.text = error->text};
    }
    if (const auto* run = std::get_if<RunGroupCommand>(&decision)) {
        auto reply = run->group->handle(run->command, args);
        return reply ? std::move(*reply) : Reply{ReplyError{.text = not_found(run->command)}};
    }
    const auto& run = std::get<RunBuilderCommand>(decision);
    // An empty handler, like an absent reply from a group or a handler, ends as "Command X not
    // found".
    auto reply = builder_handler ? builder_handler(run.command, args) : std::nullopt;
    return reply ? std::move(*reply) : Reply{ReplyError{.text = not_found(run.command)}};
}

}  // namespace shell::channel
