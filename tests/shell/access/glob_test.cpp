/*
 * Checks glob_matches on pattern and text pairs. "*" matches any run of characters, even an empty
 * one, and "?" matches exactly one. The pattern must cover the whole text, and case counts. A
 * second test runs many-star patterns over a long text.
 */
#include "shell/access/glob.hpp"

#include <gtest/gtest.h>

namespace shell::access {
namespace {

struct GlobCase {
    const char* pattern;
    const char* text;
    bool matches;
};

TEST(GlobMatches, WholeTextWithStarAndQuestionMark) {
    // Cases such as "a*ab" against "aab" need a star to match nothing. "a*b" against "abab" needs
    // the star to stretch past the first 'b'.
    const GlobCase cases[] = {
        {"main", "main", true},
        {"main", "main2", false},
        {"main", "mai", false},
        {"main", "", false},
        {"", "", true},
        {"", "x", false},
        {"*", "", true},
        {"*", "anything at all", true},
        {"main-*", "main-", true},
        {"main-*", "main-settings", true},
        {"main-*", "main", false},
        {"*-view", "left-view", true},
        {"*-view", "left-view2", false},
        {"?", "a", true},
        {"?", "", false},
        {"?", "ab", false},
        {"w?n*w", "window", true},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"a*b", "abab", true},
        {"a*ab", "aab", true},
        {"**", "x", true},
        {"https://norvela.com/*", "https://norvela.com/app", true},
        {"https://norvela.com/*", "https://norvela.com.evil.example/app", false},
        {"https://*.norvela.com/*", "https://app.norvela.com/x", true},
        {"Main", "main", false},
    };
    for (const auto& c : cases) {
        // The pattern and text appear in the message, so a failing case can be told apart from the
        // others in the loop.
        EXPECT_EQ(glob_matches(c.pattern, c.text), c.matches) << c.pattern << " vs " << c.text;
    }
}

TEST(GlobMatches, ManyStarsAgainstALongMismatchFinishQuickly) {
    // 4000 letters, so the result depends on how glob_matches places nine stars over a long run.
    const std::string text(4000, 'a');
    // The text has no 'b', so the first pattern must fail. The second pattern ends in a star, so
    // it matches.
    EXPECT_FALSE(glob_matches("*a*a*a*a*a*a*a*a*b", text));
    EXPECT_TRUE(glob_matches("*a*a*a*a*a*a*a*a*", text));
}

}  // namespace
}  // namespace shell::access
