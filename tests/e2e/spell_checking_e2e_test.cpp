// The real qel's spell checking: with the user's language French (LANGUAGE=fr) and the French
// dictionary installed, a misspelt French word typed in a text field of the page is marked as
// it is typed and gets French suggestions in its context menu, read through the accessibility
// bus; with a language that has no dictionary, spell checking stays off (no marks and no
// suggestions from whatever dictionary happens to be installed) and one line says so.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "e2e/harness/accessibility.hpp"
#include "e2e/window_e2e_support.hpp"

namespace qel::e2e::window {
namespace {

using ::testing::HasSubstr;

// One text field across the top of the page, the keyboard's on load.
constexpr const char* kFieldPage = R"(<!doctype html><title>champ</title>
<body style="margin:0"><textarea id="field" spellcheck="true" style="position:fixed;left:0;top:0;
width:900px;height:300px;margin:0;padding:0;border:0;outline:none;resize:none;font:40px sans-serif">
</textarea><script>
addEventListener('load', () => {
  const field = document.getElementById('field');
  field.value = '';
  field.focus();
  fetch('/report?name=ready', {method: 'POST', body: location.href});
});
</script></body>)";

// The engine marks a misspelt word with a dotted line of this red; nothing else on the page is red.
constexpr std::uint32_t kMarkRed = 0xff0000;

constexpr const char* kMisspelt = "bonjuor";
constexpr const char* kSuggestion = "bonjour";

class SpellChecking : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        if (IsSkipped()) return;
        std::string why_not;
        accessibility_ = Accessibility::get(*world_, why_not);
        ASSERT_NE(accessibility_, nullptr) << why_not;
        world_->server().route("/app", serve_html(kFieldPage));
    }

    void start(const std::string& language) {
        Environment environment = user_.environment(*world_);
        environment["LANGUAGE"] = language;
        qel_ = std::make_unique<RunningQel>(user_, environment);
        ASSERT_TRUE(world_->server().wait_for_report("ready", 60s)) << qel_->stderr_text();
        const auto window = world_->display().wait_for_window(qel_->process().pid(), 20s);
        ASSERT_TRUE(window);
        window_ = window->id;
    }

    // The field holds the misspelt word alone, typed as a user would (its end checks it).
    // `typed_before`: the word is in the field already, and is taken away first.
    void type_word(bool typed_before) {
        std::vector<std::string> args{"mousemove", "--window", std::to_string(window_), "600", "250",
                                      "click", "1"};
        if (typed_before) {
            args.insert(args.end(), {"key", "--repeat", std::to_string(std::string(kMisspelt).size() + 1),
                                     "BackSpace"});
        }
        args.insert(args.end(), {"type", std::string(kMisspelt) + " "});
        ASSERT_EQ(xdotool(*world_, args, "spelling-type.log").code, 0);
    }

    // The pointer opens the word's context menu; gives once it shows.
    void open_menu() {
        ASSERT_EQ(xdotool(*world_, {"mousemove", "--window", std::to_string(window_), "60", "25",
                                    "click", "3"},
                          "spelling-menu.log").code, 0);
        const pid_t pid = qel_->process().pid();
        ASSERT_TRUE(accessibility_->wait_for(pid, "menu item", "", 20s))
            << describe(accessibility_->widgets(pid));
    }

    // Red pixels of the marks under misspelt words on the screen.
    std::size_t marked_pixels() {
        const auto shot = artefact_directory() / "qel-spelling.png";
        if (!world_->display().screenshot(shot)) return 0;
        return count_pixels(shot, kMarkRed).value_or(0);
    }

    void close_menu() {
        ASSERT_EQ(xdotool(*world_, {"key", "Escape"}, "spelling-escape.log").code, 0);
    }

    Accessibility* accessibility_ = nullptr;
    std::unique_ptr<RunningQel> qel_;
    unsigned long window_ = 0;
};

TEST_F(SpellChecking, AMisspeltFrenchWordIsMarkedAndGetsFrenchSuggestions) {
    ASSERT_NO_FATAL_FAILURE(start("fr"));
    const pid_t pid = qel_->process().pid();
    // The dictionary is set once the page has loaded, and a word typed before that is not
    // checked: the word is typed again until it is marked.
    std::size_t marked = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    for (bool typed = false; marked == 0 && std::chrono::steady_clock::now() < deadline; typed = true) {
        ASSERT_NO_FATAL_FAILURE(type_word(typed));
        for (int i = 0; i < 15 && marked == 0; ++i) {
            std::this_thread::sleep_for(200ms);
            marked = marked_pixels();
        }
    }
    EXPECT_GT(marked, 0u);
    ASSERT_NO_FATAL_FAILURE(open_menu());
    EXPECT_EQ(accessibility_->wait_for(pid, "menu item", kSuggestion, 10s), kSuggestion)
        << describe(accessibility_->widgets(pid));
    ASSERT_NO_FATAL_FAILURE(close_menu());
    EXPECT_EQ(qel_->stderr_text(), "");
}

TEST_F(SpellChecking, WithoutADictionaryForTheLanguageSpellCheckingStaysOff) {
    ASSERT_NO_FATAL_FAILURE(start("de"));
    const pid_t pid = qel_->process().pid();
    std::string log;
    for (int i = 0; i < 300 && log.empty(); ++i) {
        std::this_thread::sleep_for(100ms);
        log = qel_->stderr_text();
    }
    EXPECT_EQ(log, "spell checking is off: no dictionary for de\n");
    ASSERT_NO_FATAL_FAILURE(type_word(false));
    // Once the word's menu shows, the word has been typed and checked if it ever would be.
    ASSERT_NO_FATAL_FAILURE(open_menu());
    const auto widgets = accessibility_->widgets(pid);
    for (const AccessibleWidget& widget : widgets) {
        EXPECT_THAT(widget.name, ::testing::Not(HasSubstr(kSuggestion))) << describe(widgets);
    }
    EXPECT_EQ(marked_pixels(), 0u);
    ASSERT_NO_FATAL_FAILURE(close_menu());
}

}  // namespace
}  // namespace qel::e2e::window
