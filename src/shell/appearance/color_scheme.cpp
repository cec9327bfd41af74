/*
 * Decodes the desktop portal's replies and signals into a dark-theme preference. unwrapped_member
 * checks a tuple's type and digs out one member, and preference_for applies the window's theme or
 * maps the scheme number. The public functions only choose which tuple and member to pass.
 */
#include "shell/appearance/color_scheme.hpp"

#include <cstring>

#include "shell/support/gobject_ptr.hpp"

namespace shell::appearance {

namespace {

// The value inside a tuple's only variant member, with any further variants around it taken off
// (Read wraps the value once more); null when `tuple` is not of the type `tuple_type`.
GVariantPtr unwrapped_member(GVariant* tuple, const char* tuple_type, std::size_t member) {
    if (tuple == nullptr || !g_variant_is_of_type(tuple, G_VARIANT_TYPE(tuple_type))) return nullptr;
    GVariantPtr value(g_variant_get_child_value(tuple, member));
    // A Read reply nests one variant more than ReadOne. For example "(v)" holding v holding u32 1
    // unwraps to u32 1, and any depth is stripped.
    while (g_variant_is_of_type(value.get(), G_VARIANT_TYPE_VARIANT)) {
        value.reset(g_variant_get_variant(value.get()));
    }
    return value;
}

DarkThemePreference preference_for(std::optional<settings::Theme> window_theme, GVariant* value) {
    // A window theme decides alone: Dark gives Dark, any other theme gives Light, and the portal
    // value is ignored.
    if (window_theme) {
        return *window_theme == settings::Theme::Dark ? DarkThemePreference::Dark
                                                      : DarkThemePreference::Light;
    }
    if (value == nullptr || !g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) {
        return DarkThemePreference::Toolkit;
    }
    // 1 gives Dark and 2 gives Light, while 0 or, say, 7 gives Toolkit.
    switch (g_variant_get_uint32(value)) {
        case 1: return DarkThemePreference::Dark;
        case 2: return DarkThemePreference::Light;
        default: return DarkThemePreference::Toolkit;
    }
}

}  // namespace

const char* read_method(GVariant* version_reply) {
    const GVariantPtr version = unwrapped_member(version_reply, "(v)", 0);
    // A missing reply, a non-u32 version, or version 1 all give "Read".
    const bool has_read_one = version && g_variant_is_of_type(version.get(), G_VARIANT_TYPE_UINT32) &&
                              g_variant_get_uint32(version.get()) >= 2;
    return has_read_one ? "ReadOne" : "Read";
}

DarkThemePreference preference_from_reply(std::optional<settings::Theme> window_theme,
                                          GVariant* reply) {
    const GVariantPtr value = unwrapped_member(reply, "(v)", 0);
    return preference_for(window_theme, value.get());
}

std::optional<DarkThemePreference> preference_after_change(
    std::optional<settings::Theme> window_theme, GVariant* parameters) {
    if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) {
        return std::nullopt;
    }
    // With "&s" the pointers borrow the strings inside `parameters`, so they need no freeing and
    // stay valid while it lives.
    const char* name_space = nullptr;
    const char* key = nullptr;
    g_variant_get_child(parameters, 0, "&s", &name_space);
    g_variant_get_child(parameters, 1, "&s", &key);
    // An unrelated setting yields absence, not Toolkit, so the caller can tell "not about colour"
    // from "no preference".
    if (std::strcmp(name_space, kAppearanceNamespace) != 0 || std::strcmp(key, kColorSchemeKey) != 0) {
        return std::nullopt;
    }
    const GVariantPtr value = unwrapped_member(parameters, "(ssv)", 2);
    return preference_for(window_theme, value.get());
}

}  // namespace shell::appearance
