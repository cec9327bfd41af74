#include "shell/appearance/color_scheme.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/support/gobject_ptr.hpp"

namespace shell::appearance {
namespace {

using settings::Theme;
constexpr auto Dark = DarkThemePreference::Dark;
constexpr auto Light = DarkThemePreference::Light;
constexpr auto Toolkit = DarkThemePreference::Toolkit;

// A message body written in GVariant's text format; null for "no message".
GVariantPtr body(const char* text) {
    if (text == nullptr) return nullptr;
    GError* error = nullptr;
    GVariant* parsed = g_variant_parse(nullptr, text, nullptr, nullptr, &error);
    EXPECT_NE(parsed, nullptr) << text << ": " << (error ? error->message : "");
    if (error) g_error_free(error);
    return GVariantPtr(parsed);
}

// Counts what GLib complains of (a value read as a type it is not): a well-typed read raises none.
class GLibComplaints {
public:
    GLibComplaints()
        : handler_(g_log_set_handler("GLib", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL |
                                                                          G_LOG_LEVEL_WARNING),
                                     &GLibComplaints::count, &count_)) {}
    ~GLibComplaints() { g_log_remove_handler("GLib", handler_); }
    [[nodiscard]] int count() const { return count_; }

private:
    static void count(const gchar*, GLogLevelFlags, const gchar*, gpointer seen) {
        ++*static_cast<int*>(seen);
    }
    int count_ = 0;
    guint handler_;
};

struct ReplyCase {
    const char* what;
    std::optional<Theme> theme;
    const char* reply;  // the body of Read's or ReadOne's reply; null: no portal, or an error
    DarkThemePreference expected;
};

TEST(ColorSchemeReply, GivesThePreferenceOfTheDesktopUnlessTheWindowsNameATheme) {
    const ReplyCase cases[] = {
        // Read (every version): the value is a variant inside the reply's variant.
        {"Read, prefer dark", std::nullopt, "(<<uint32 1>>,)", Dark},
        {"Read, prefer light", std::nullopt, "(<<uint32 2>>,)", Light},
        {"Read, no preference", std::nullopt, "(<<uint32 0>>,)", Toolkit},
        // ReadOne (version 2 on): the value itself.
        {"ReadOne, prefer dark", std::nullopt, "(<uint32 1>,)", Dark},
        {"ReadOne, prefer light", std::nullopt, "(<uint32 2>,)", Light},
        {"ReadOne, no preference", std::nullopt, "(<uint32 0>,)", Toolkit},
        // Values the interface does not define count as no preference.
        {"out of range", std::nullopt, "(<<uint32 3>>,)", Toolkit},
        {"largest value", std::nullopt, "(<uint32 4294967295>,)", Toolkit},
        {"signed one", std::nullopt, "(<<int32 1>>,)", Toolkit},
        {"a text", std::nullopt, "(<<'prefer-dark'>>,)", Toolkit},
        {"a flag", std::nullopt, "(<true>,)", Toolkit},
        {"reply without a variant", std::nullopt, "(uint32 1,)", Toolkit},
        {"reply with two values", std::nullopt, "(<uint32 1>, <uint32 1>)", Toolkit},
        {"no portal", std::nullopt, nullptr, Toolkit},
        // A theme in the windows' settings wins over whatever the desktop says.
        {"dark theme, light desktop", Theme::Dark, "(<<uint32 2>>,)", Dark},
        {"light theme, dark desktop", Theme::Light, "(<<uint32 1>>,)", Light},
        {"dark theme, no portal", Theme::Dark, nullptr, Dark},
        {"light theme, no preference", Theme::Light, "(<uint32 0>,)", Light},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.what);
        const GVariantPtr reply = body(c.reply);
        const GLibComplaints complaints;
        EXPECT_EQ(preference_from_reply(c.theme, reply.get()), c.expected);
        EXPECT_EQ(complaints.count(), 0);
    }
}

struct ChangeCase {
    const char* what;
    std::optional<Theme> theme;
    const char* parameters;  // SettingChanged's (namespace, key, value)
    std::optional<DarkThemePreference> expected;
};

TEST(ColorSchemeChange, FollowsTheColorSchemeAndNoOtherSetting) {
    const ChangeCase cases[] = {
        {"to dark", std::nullopt, "('org.freedesktop.appearance', 'color-scheme', <uint32 1>)", Dark},
        {"to light", std::nullopt, "('org.freedesktop.appearance', 'color-scheme', <uint32 2>)", Light},
        {"to no preference", std::nullopt, "('org.freedesktop.appearance', 'color-scheme', <uint32 0>)",
         Toolkit},
        {"out of range", std::nullopt, "('org.freedesktop.appearance', 'color-scheme', <uint32 9>)",
         Toolkit},
        {"wrong type", std::nullopt, "('org.freedesktop.appearance', 'color-scheme', <int32 2>)", Toolkit},
        // The same namespace's other keys, and a key of that name in another namespace, change
        // nothing (a value of 1 there would read as "dark").
        {"contrast", std::nullopt, "('org.freedesktop.appearance', 'contrast', <uint32 1>)", std::nullopt},
        {"accent colour", std::nullopt, "('org.freedesktop.appearance', 'accent-color', <(1.0, 0.0, 0.0)>)",
         std::nullopt},
        {"GNOME's key", std::nullopt, "('org.gnome.desktop.interface', 'color-scheme', <uint32 1>)",
         std::nullopt},
        {"not a SettingChanged", std::nullopt, "('org.freedesktop.appearance', 'color-scheme')",
         std::nullopt},
        {"no parameters", std::nullopt, nullptr, std::nullopt},
        {"theme set", Theme::Light, "('org.freedesktop.appearance', 'color-scheme', <uint32 1>)", Light},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const GVariantPtr parameters = body(c.parameters);
        const GLibComplaints complaints;
        EXPECT_EQ(preference_after_change(c.theme, parameters.get()), c.expected);
        EXPECT_EQ(complaints.count(), 0);
    }
}

TEST(ColorSchemeReadMethod, ReadOneFromVersionTwoOn) {
    const std::pair<const char*, std::string> cases[] = {
        {"(<uint32 1>,)", "Read"},  // Debian 12's portal
        {"(<uint32 2>,)", "ReadOne"},
        {"(<uint32 3>,)", "ReadOne"},
        {"(<'2'>,)", "Read"},
        {nullptr, "Read"},  // the version could not be read
    };
    for (const auto& [reply_text, expected] : cases) {
        SCOPED_TRACE(reply_text ? reply_text : "no reply");
        const GVariantPtr reply = body(reply_text);
        const GLibComplaints complaints;
        EXPECT_EQ(read_method(reply.get()), expected);
        EXPECT_EQ(complaints.count(), 0);
    }
}

}  // namespace
}  // namespace shell::appearance
