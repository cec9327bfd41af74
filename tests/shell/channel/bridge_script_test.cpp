/*
 * Checks the bridge initialisation script and the page script list built from it: prototype
 * freezing only adds one leading line, the invoke key appears exactly once as a quoted string, and
 * global scripts come after the bridge in their given order.
 */
#include "shell/channel/bridge_script.hpp"

#include <gtest/gtest.h>

namespace shell::channel {
namespace {

std::size_t count(const std::string& text, std::string_view needle) {
    std::size_t n = 0;
    // Searches again from one past each match, so overlapping matches are counted too: "aa" in
    // "aaa" counts 2.
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++n;
    }
    return n;
}

TEST(BridgeScript, PrototypeFreezingOnlyWhenAskedAndThenFirst) {
    const auto key = InvokeKey::draw();
    const auto plain = initialisation_script(key, PrototypeFreezing::No);
    EXPECT_EQ(plain.find("Object.freeze(Object.prototype)"), std::string::npos);

    const auto frozen = initialisation_script(key, PrototypeFreezing::Yes);
    EXPECT_TRUE(frozen.starts_with("Object.freeze(Object.prototype);\n")) << frozen.substr(0, 60);
    EXPECT_EQ(count(frozen, "Object.freeze(Object.prototype)"), 1u);
    // Dropping the first line of the frozen script must leave exactly the plain script, so
    // freezing changes nothing else.
    EXPECT_EQ(frozen.substr(frozen.find('\n') + 1), plain);
}

TEST(BridgeScript, CarriesTheRunKeyOnceAndNothingElseDiffers) {
    const auto a = InvokeKey::draw();
    const auto b = InvokeKey::draw();
    ASSERT_NE(a.text(), b.text());
    auto script_a = initialisation_script(a, PrototypeFreezing::No);
    const auto script_b = initialisation_script(b, PrototypeFreezing::No);
    EXPECT_EQ(count(script_a, a.text()), 1u);
    EXPECT_EQ(count(script_a, std::string("\"").append(a.text()).append("\"")), 1u);
    // Swapping one key's text for the other must make the scripts equal, showing the key is the
    // only difference.
    script_a.replace(script_a.find(a.text()), a.text().size(), b.text());
    EXPECT_EQ(script_a, script_b);
    EXPECT_NE(script_a.find("messageHandlers"), std::string::npos);
    EXPECT_NE(script_a.find("__QEL__"), std::string::npos);
}

TEST(BridgeScript, GlobalScriptsFollowTheBridgeInTheirOrder) {
    const auto key = InvokeKey::draw();
    const auto bridge = initialisation_script(key, PrototypeFreezing::No);
    // An absent list and an empty list both give the bridge alone.
    EXPECT_EQ(page_scripts(key, PrototypeFreezing::No, std::nullopt),
              std::vector<std::string>{bridge});
    EXPECT_EQ(page_scripts(key, PrototypeFreezing::No, std::vector<std::string>{}),
              std::vector<std::string>{bridge});
    EXPECT_EQ(page_scripts(key, PrototypeFreezing::No, std::vector<std::string>{"one()", "two()"}),
              (std::vector<std::string>{bridge, "one()", "two()"}));
}

}  // namespace
}  // namespace shell::channel
