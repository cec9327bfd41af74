#include "shell/window/spelling_languages.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace shell::window {
namespace {

using ::testing::ElementsAreArray;

TEST(SpellingLanguages, TheLocalesLanguagesOnceEachWithoutCodesetModifierOrTheCLocale) {
    struct Row {
        std::vector<std::string_view> locale_names;  // as g_get_language_names() gives them
        std::vector<std::string> languages;
    };
    const Row rows[] = {
        // LANG=fr_FR.UTF-8
        {{"fr_FR.UTF-8", "fr_FR", "fr.UTF-8", "fr", "C"}, {"fr_FR"}},
        // LANGUAGE=fr
        {{"fr", "C"}, {"fr"}},
        // LANGUAGE=fr_CA:en_US:en
        {{"fr_CA", "fr", "en_US", "en", "C"}, {"fr_CA", "en_US"}},
        // A bare language first still gives way to its territory's name.
        {{"de", "de_CH", "C"}, {"de_CH"}},
        // LANG=de_DE.UTF-8@euro
        {{"de_DE.UTF-8@euro", "de_DE@euro", "de.UTF-8@euro", "de@euro", "de_DE.UTF-8", "de_DE",
          "de.UTF-8", "de", "C"},
         {"de_DE"}},
        // Two territories of one language are two dictionaries.
        {{"en_GB", "en_US", "en", "C"}, {"en_GB", "en_US"}},
        {{"sr@latin", "sr", "C"}, {"sr"}},
        // LANG=C.UTF-8, LANG=POSIX, nothing set.
        {{"C.UTF-8", "C", "C"}, {}},
        {{"POSIX", "C"}, {}},
        {{"C"}, {}},
        {{}, {}},
        {{"", ".UTF-8", "@euro"}, {}},
    };
    for (const Row& row : rows) {
        EXPECT_THAT(spelling_languages(row.locale_names), ElementsAreArray(row.languages))
            << ::testing::PrintToString(row.locale_names);
    }
}

}  // namespace
}  // namespace shell::window
