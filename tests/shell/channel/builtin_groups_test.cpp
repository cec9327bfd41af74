/*
 * Checks that register_builtin_groups adds the built-in command groups to a CommandRegistry in a
 * fixed order, hands each group its entry from a settings map keyed by group name, and refuses to
 * register the same name twice. The built-in groups return no reply from handle, while
 * DataChannelGroup answers its fetch command with an error for every argument shape. CountingGroup
 * records each initialisation, so a group added before the built-ins can be seen to get its
 * settings exactly once.
 */
#include "shell/channel/builtin_groups.hpp"

#include "shell/channel/data_channel_group.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shell::channel {
namespace {

// Collects group names in the order registry.groups() yields them, which the order test compares
// with the expected list.
std::vector<std::string> names(const CommandRegistry& registry) {
    std::vector<std::string> out;
    for (const auto& group : registry.groups()) {
        out.emplace_back(group->name());
    }
    return out;
}

TEST(BuiltinGroups, RegisteredInOrderWithoutATrayGroup) {
    CommandRegistry registry;
    ASSERT_TRUE(register_builtin_groups(registry, {}).ok());
    EXPECT_EQ(names(registry),
              (std::vector<std::string>{"path", "event", "window", "webview", "app", "resources",
                                        "image", "menu", "channel"}));
    // The tray has no built-in group, and lookup is by exact, case-sensitive name.
    EXPECT_EQ(registry.find("tray"), nullptr);
    EXPECT_NE(registry.find("window"), nullptr);
    EXPECT_EQ(registry.find("Window"), nullptr);
}

TEST(BuiltinGroups, CommandlessGroupsHandleNothing) {
    CommandRegistry registry;
    ASSERT_TRUE(register_builtin_groups(registry, {}).ok());
    for (const auto name : kBuiltinGroupNames) {
        SCOPED_TRACE(std::string(name));
        // Bare command words and an empty string, each with null arguments: a group without
        // commands returns no reply rather than an error.
        for (const char* command : {"set_title", "new", "fetch", ""}) {
            EXPECT_FALSE(registry.find(name)->handle(command, nullptr).has_value());
        }
    }
}

TEST(BuiltinGroups, ASettingsValueAGroupCannotTakeFailsNamingItsEntry) {
    // Only these three groups are given a bad value here; the unrelated entry names no group, so
    // the error must not blame it.
    for (const auto name : {"path", "menu", "channel"}) {
        SCOPED_TRACE(name);
        CommandRegistry registry;
        const std::unordered_map<std::string, nlohmann::json> settings{
            {name, {{"unexpected", true}}}, {"unrelated", 1}};
        auto status = register_builtin_groups(registry, settings);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().entry, name);
        // The debug text quotes the entry name with its double quotes, e.g. "menu" in quotes.
        EXPECT_NE(status.error().debug_text().find(std::string("\"") + name + "\""),
                  std::string::npos)
            << status.error().debug_text();
    }
    // Entries that name no registered group, the tray's included, are never read.
    CommandRegistry registry;
    EXPECT_TRUE(register_builtin_groups(registry, {{"tray", 5}, {"other", "x"}}).ok());
}

// A group registered before the built-in ones, counting how often it is initialised.
class CountingGroup final : public CommandGroup {
public:
    explicit CountingGroup(std::vector<std::string>& log) : log_(log) {}
    std::string_view name() const override { return "counting"; }
    Status<GroupSettingsError> initialise(const nlohmann::json& settings) override {
        log_.push_back("counting:" + settings.dump());
        return Unit{};
    }
    std::optional<Reply> handle(std::string_view, const nlohmann::json&) override { return {}; }

private:
    std::vector<std::string>& log_;
};

TEST(BuiltinGroups, SecondInitialisationPassCoversEveryGroup) {
    std::vector<std::string> log;
    CommandRegistry registry;
    // The counting group is in the registry before the built-ins are added. The single log entry
    // shows that register_builtin_groups also initialises groups already present, with the setting
    // 3 dumped as "counting:3".
    ASSERT_TRUE(registry.add(std::make_unique<CountingGroup>(log)).ok());
    ASSERT_TRUE(register_builtin_groups(registry, {{"counting", 3}}).ok());
    EXPECT_EQ(log, (std::vector<std::string>{"counting:3"}));
}

TEST(BuiltinGroups, ANameIsRegisteredOnce) {
    CommandRegistry registry;
    ASSERT_TRUE(register_builtin_groups(registry, {}).ok());
    // The second pass stops at the first name already taken, "path", and the count of nine shows
    // none of the later built-ins was added twice.
    auto again = register_builtin_groups(registry, {});
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().entry, "path");
    EXPECT_EQ(registry.groups().size(), 9u);
}

TEST(DataChannelGroup, EveryFetchFindsNoChannel) {
    DataChannelGroup group;
    struct Case {
        nlohmann::json args;
        const char* error;
    };
    // Integer ids, up to the largest unsigned 64-bit value, are echoed in the error text; a
    // negative, fractional or string id, null arguments or an array get the plain message.
    const Case cases[] = {
        {{{"id", 3}}, "channel 3 not found"},
        {{{"id", 0}}, "channel 0 not found"},
        {{{"id", 18446744073709551615ull}}, "channel 18446744073709551615 not found"},
        {{{"id", -1}}, "channel not found"},
        {{{"id", 1.5}}, "channel not found"},
        {{{"id", "3"}}, "channel not found"},
        {nullptr, "channel not found"},
        {{1, 2}, "channel not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.dump());
        const auto reply = group.handle(kDataChannelFetchName, c.args);
        ASSERT_TRUE(reply.has_value());
        ASSERT_TRUE(std::holds_alternative<ReplyError>(*reply));
        EXPECT_EQ(std::get<ReplyError>(*reply).text, c.error);
    }
    // The fetch name is matched exactly: a suffix or another command name gets no reply at all,
    // not an error.
    EXPECT_FALSE(group.handle("fetch|x", nullptr).has_value());
    EXPECT_FALSE(group.handle("open", nullptr).has_value());
}

}  // namespace
}  // namespace shell::channel
