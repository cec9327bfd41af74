/*
 * Pins down the single window in the shared launch record's settings: its label, address, size and
 * limits, each of its boolean flags and its optional fields. Every test reads the window through
 * main_window(), which takes element 0 with at(), so an empty window list throws rather than
 * reading past the end. One test copies the six expected differences onto a default-built
 * WindowSpec and compares whole records, so any other field that drifts from the shell's default
 * fails even when no test names it.
 */
#include <gtest/gtest.h>

#include "built_context.hpp"

namespace qel {
namespace {

using namespace shell::settings;
using testing::built_context;

const WindowSpec& main_window() { return built_context().settings.app.windows.at(0); }

TEST(MainWindow, IsTheOnlyWindowAndIsCreated) {
    const auto& windows = built_context().settings.app.windows;
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].label, "main");
    EXPECT_TRUE(windows[0].create);
    // The title is wrapped in an optional because product_name is an optional string, so an absent
    // product name fails instead of comparing equal.
    EXPECT_EQ(std::optional<std::string>(windows[0].title), built_context().settings.product_name);
}

TEST(MainWindow, ShowsTheWebApplicationAddress) {
    // The assertion stops the test first, because std::get would throw bad_variant_access if the
    // address were held as another alternative.
    ASSERT_TRUE(std::holds_alternative<ExternalUrl>(main_window().url));
    const shell::url::Url& url = std::get<ExternalUrl>(main_window().url).url;
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.host(), testing::kExpectedWebHost);
    EXPECT_EQ(url.pathname(), "/app");
    // Query and fragment must be absent, not present and empty, so "/app?" would fail.
    EXPECT_FALSE(url.query().has_value());
    EXPECT_FALSE(url.fragment().has_value());
}

TEST(MainWindow, SizeAndLimits) {
    const WindowSpec& w = main_window();
    EXPECT_EQ(w.width, 1280.0);
    EXPECT_EQ(w.height, 820.0);
    // The minimums are optionals, so a missing limit fails here rather than reading as zero.
    EXPECT_EQ(w.min_width, std::optional<double>(900.0));
    EXPECT_EQ(w.min_height, std::optional<double>(600.0));
    EXPECT_FALSE(w.max_width.has_value());
    EXPECT_FALSE(w.max_height.has_value());
    EXPECT_FALSE(w.x.has_value());
    EXPECT_FALSE(w.y.has_value());
}

// Exactly title, url, width, height, min_width and min_height differ from a window left at the
// shell's defaults: the window with those six taken over is equal to the whole main window.
TEST(MainWindow, DiffersFromTheDefaultWindowInExactlySixFields) {
    // A default-constructed spec is the shell's default window that the main window is measured
    // against.
    const WindowSpec defaults;
    const WindowSpec& w = main_window();
    WindowSpec expected = defaults;
    expected.title = w.title;
    expected.url = w.url;
    expected.width = w.width;
    expected.height = w.height;
    expected.min_width = w.min_width;
    expected.min_height = w.min_height;
    // Equal only if no field outside the six copied ones differs from the default.
    EXPECT_EQ(w, expected);

    // These checks prove that each of the six really differs, so the list of six holds no field
    // that was left at its default.
    EXPECT_NE(w.title, defaults.title);
    EXPECT_NE(w.url, defaults.url);
    EXPECT_NE(w.width, defaults.width);
    EXPECT_NE(w.height, defaults.height);
    EXPECT_NE(w.min_width, defaults.min_width);
    EXPECT_NE(w.min_height, defaults.min_height);
    // The default page is the app path index.html, which is why the main window's external address
    // counts as one of the differences.
    EXPECT_EQ(defaults.url, PageSource(AppPath{.path = "index.html"}));
}

TEST(MainWindow, ThirteenFlagsAreSetAndTheRestClear) {
    const WindowSpec& w = main_window();
    // Each row pairs a flag's name, its actual value and the expected one; of the thirty-two rows,
    // thirteen expect true.
    const struct {
        const char* name;
        bool value;
        bool expected;
    } flags[] = {
        {"create", w.create, true},
        {"drag_drop_enabled", w.drag_drop_enabled, true},
        {"center", w.center, false},
        {"resizable", w.resizable, true},
        {"maximizable", w.maximizable, true},
        {"minimizable", w.minimizable, true},
        {"closable", w.closable, true},
        {"fullscreen", w.fullscreen, false},
        {"focus", w.focus, true},
        {"focusable", w.focusable, true},
        {"transparent", w.transparent, false},
        {"maximized", w.maximized, false},
        {"visible", w.visible, true},
        {"decorations", w.decorations, true},
        {"always_on_bottom", w.always_on_bottom, false},
        {"always_on_top", w.always_on_top, false},
        {"visible_on_all_workspaces", w.visible_on_all_workspaces, false},
        {"content_protected", w.content_protected, false},
        {"skip_taskbar", w.skip_taskbar, false},
        {"no_redirection_bitmap", w.no_redirection_bitmap, false},
        {"hidden_title", w.hidden_title, false},
        {"accept_first_mouse", w.accept_first_mouse, false},
        {"shadow", w.shadow, true},
        {"incognito", w.incognito, false},
        {"zoom_hotkeys_enabled", w.zoom_hotkeys_enabled, false},
        {"browser_extensions_enabled", w.browser_extensions_enabled, false},
        {"use_https_scheme", w.use_https_scheme, false},
        {"javascript_disabled", w.javascript_disabled, false},
        {"allow_link_preview", w.allow_link_preview, true},
        {"disable_input_accessory_view", w.disable_input_accessory_view, false},
        {"limit_navigations_to_app_bound_domains", w.limit_navigations_to_app_bound_domains, false},
        {"general_autofill_enabled", w.general_autofill_enabled, true},
    };
    for (const auto& flag : flags) {
        // The name goes into the failure message, because every failure from this loop points at
        // the same line.
        EXPECT_EQ(flag.value, flag.expected) << flag.name;
    }
    // These three are optionals that must stay unset, which is a different state from holding
    // false or a default.
    EXPECT_FALSE(w.devtools.has_value());
    EXPECT_FALSE(w.theme.has_value());
    EXPECT_FALSE(w.background_throttling.has_value());
    EXPECT_EQ(w.title_bar_style, TitleBarStyle::Visible);
    EXPECT_EQ(w.scroll_bar_style, ScrollBarStyle::Default);
}

TEST(MainWindow, OptionalTextsAndRecordsAreAbsentNotEmpty) {
    const WindowSpec& w = main_window();
    // Each row records only whether the optional holds a value, so a field set to an empty string
    // or an empty record still counts as present and fails.
    const struct {
        const char* name;
        bool present;
    } optionals[] = {
        {"user_agent", w.user_agent.has_value()},
        {"window_classname", w.window_classname.has_value()},
        {"tabbing_identifier", w.tabbing_identifier.has_value()},
        {"additional_browser_args", w.additional_browser_args.has_value()},
        {"parent", w.parent.has_value()},
        {"activity_name", w.activity_name.has_value()},
        {"created_by_activity_name", w.created_by_activity_name.has_value()},
        {"requested_by_scene_identifier", w.requested_by_scene_identifier.has_value()},
        {"prevent_overflow", w.prevent_overflow.has_value()},
        {"traffic_light_position", w.traffic_light_position.has_value()},
        {"window_effects", w.window_effects.has_value()},
        {"background_color", w.background_color.has_value()},
        {"data_store_identifier", w.data_store_identifier.has_value()},
        {"proxy_url", w.proxy_url.has_value()},
        {"data_directory", w.data_directory.has_value()},
    };
    for (const auto& field : optionals) {
        EXPECT_FALSE(field.present) << field.name;
    }
}

}  // namespace
}  // namespace qel
