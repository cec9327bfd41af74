/*
 * Checks that InvokeKey::draw gives 32 lowercase hex digits, that separate draws differ, and that
 * matches accepts the key's own text and nothing else.
 */
#include "shell/channel/invoke_key.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace {

using shell::channel::InvokeKey;

TEST(InvokeKey, TextIsThirtyTwoLowercaseHexDigits) {
    const std::string text = InvokeKey::draw().text();
    ASSERT_EQ(text.size(), 32u);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
}

TEST(InvokeKey, EachDrawGivesAFreshKey) {
    std::set<std::string> seen;
    // Sixteen draws must give sixteen distinct texts; any repeat would shrink the set.
    for (int i = 0; i < 16; ++i) seen.insert(InvokeKey::draw().text());
    EXPECT_EQ(seen.size(), 16u);
}

TEST(InvokeKey, MatchesOnlyItsOwnTextExactly) {
    const InvokeKey key = InvokeKey::draw();
    const std::string text = key.text();
    EXPECT_TRUE(key.matches(text));

    std::string upper = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string last_changed = text;
    // Swapping the digit between '0' and '1' keeps the length and alphabet, so exactly one byte
    // differs.
    last_changed.back() = last_changed.back() == '0' ? '1' : '0';
    std::string first_changed = text;
    first_changed.front() = first_changed.front() == '0' ? '1' : '0';

    const std::string refused[] = {
        "",     text.substr(0, 31), text + "0", first_changed, last_changed,
        std::string(" ").append(text, 1), InvokeKey::draw().text(),
    };
    for (const std::string& candidate : refused) EXPECT_FALSE(key.matches(candidate)) << candidate;
    // Uppercasing changes nothing when every digit is 0-9, and that text must match, so the check
    // runs only when a letter was changed.
    if (upper != text) {
        EXPECT_FALSE(key.matches(upper));
    }
}

}  // namespace
