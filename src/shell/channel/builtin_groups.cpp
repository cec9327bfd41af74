/*
 * Builds the shell's fixed set of command groups: eight named placeholder groups, which accept
 * only null settings and answer no command, then the data-channel group. Each group is initialised
 * with its plugin-settings entry before it enters the registry. Once all are in, every registered
 * group is initialised again, in order, so each group is handed its settings twice. A settings
 * refusal or a name clash stops registration at once and comes back as a RegistrationError naming
 * the entry.
 */
#include "shell/channel/builtin_groups.hpp"

#include "shell/channel/data_channel_group.hpp"

#include <memory>

namespace shell::channel {
namespace {

// A built-in group whose commands are not carried out by this shell.
class CommandlessGroup final : public CommandGroup {
public:
    explicit CommandlessGroup(std::string_view name) : name_(name) {}

    [[nodiscard]] std::string_view name() const override { return name_; }

    [[nodiscard]] Status<GroupSettingsError> initialise(const nlohmann::json& settings) override {
        // Any value that is not null is refused, even an empty object; a group with no entry in
        // the settings arrives here as null.
        if (!settings.is_null()) {
            return Failure{GroupSettingsError{.reason = "the " + name_ +
                                                        " group takes no settings, expected null"}};
        }
        return Unit{};
    }

    // Answering absent makes carry_out reply "Command X not found" to every command sent to this
    // group.
    [[nodiscard]] std::optional<Reply> handle(std::string_view, const nlohmann::json&) override {
        return std::nullopt;
    }

private:
    std::string name_;
};

const nlohmann::json& settings_for(const std::unordered_map<std::string, nlohmann::json>& settings,
                                   std::string_view name) {
    // A function-local static gives a lasting reference to return for a missing entry; a
    // default-constructed json is null.
    static const nlohmann::json null_settings;
    const auto entry = settings.find(std::string(name));
    return entry == settings.end() ? null_settings : entry->second;
}

Status<RegistrationError> initialise(CommandGroup& group,
                                     const std::unordered_map<std::string, nlohmann::json>& settings) {
    auto status = group.initialise(settings_for(settings, group.name()));
    if (!status) {
        return Failure{RegistrationError{.entry = std::string(group.name()),
                                         .reason = status.error().debug_text()}};
    }
    return Unit{};
}

Status<RegistrationError> register_one(
    CommandRegistry& registry, std::unique_ptr<CommandGroup> group,
    const std::unordered_map<std::string, nlohmann::json>& settings) {
    if (auto status = initialise(*group, settings); !status) {
        return status;
    }
    // The name is copied before the move, because `group` is empty once it has been handed to the
    // registry.
    const std::string name(group->name());
    if (auto added = registry.add(std::move(group)); !added) {
        return Failure{RegistrationError{.entry = name, .reason = added.error().debug_text()}};
    }
    return Unit{};
}

}  // namespace

std::string RegistrationError::debug_text() const {
    return "plugin settings entry \"" + entry + "\": " + reason;
}

Status<RegistrationError> register_builtin_groups(
    CommandRegistry& registry,
    const std::unordered_map<std::string, nlohmann::json>& plugin_settings) {
    for (const auto name : kBuiltinGroupNames) {
        if (auto status = register_one(registry, std::make_unique<CommandlessGroup>(name),
                                       plugin_settings);
            !status) {
            return status;
        }
    }
    if (auto status = register_one(registry, std::make_unique<DataChannelGroup>(), plugin_settings);
        !status) {
        return status;
    }
    // This second pass covers the whole registry, groups added before this call included, and it
    // starts only once every built-in group is present.
    for (const auto& group : registry.groups()) {
        if (auto status = initialise(*group, plugin_settings); !status) {
            return status;
        }
    }
    return Unit{};
}

}  // namespace shell::channel
