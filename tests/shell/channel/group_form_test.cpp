/*
 * Checks split_group_form against a table: an input that begins with "plugin:" exactly, case and
 * position included, yields the group before the first bar and the command between that bar and
 * the next one, and any other input yields no value.
 */
#include "shell/channel/group_form.hpp"

#include <gtest/gtest.h>

namespace shell::channel {
namespace {

// An absent parts means the input is not the group form; otherwise it holds the expected group and
// command.
struct Split {
    std::string_view input;
    std::optional<std::pair<std::string_view, std::string_view>> parts;
};

TEST(GroupForm, SplitsGroupAndCommandAtTheFirstBars) {
    // Text after a second bar is dropped, so "plugin:window|set_title|extra|more" gives the
    // command "set_title", and a missing bar leaves the command empty.
    const Split cases[] = {
        {"plugin:window|set_title", {{"window", "set_title"}}},
        {"plugin:window|set_title|extra|more", {{"window", "set_title"}}},
        {"plugin:window|", {{"window", ""}}},
        {"plugin:window", {{"window", ""}}},
        {"plugin:", {{"", ""}}},
        {"plugin:|", {{"", ""}}},
        {"plugin:||x", {{"", ""}}},
        {"plugin:|fetch", {{"", "fetch"}}},
        {"plugin:a:b|c:d", {{"a:b", "c:d"}}},
        {"plugin:plugin:x|y", {{"plugin:x", "y"}}},
        // Not the group form: shorter than the prefix, or not starting with it byte for byte.
        {"", std::nullopt},
        {"plugin", std::nullopt},
        {"plugi:", std::nullopt},
        {"Plugin:window|x", std::nullopt},
        {"PLUGIN:window|x", std::nullopt},
        {" plugin:window|x", std::nullopt},
        {"xplugin:window|x", std::nullopt},
        {"window|set_title", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.input));
        const auto form = split_group_form(c.input);
        // ASSERT ends the test when presence differs, so parts is only dereferenced when it holds
        // a value.
        ASSERT_EQ(form.has_value(), c.parts.has_value());
        if (form) {
            EXPECT_EQ(form->group, c.parts->first);
            EXPECT_EQ(form->command, c.parts->second);
        }
    }
}

}  // namespace
}  // namespace shell::channel
