/*
 * Keeps GTK's dark-theme setting in step with the desktop portal's colour scheme. follow
 * subscribes to SettingChanged and then asks the portal for its Settings version. The version's
 * answer decides which method reads the colour-scheme key, and that reply, like each later signal,
 * is turned into a preference by shell/appearance and written by apply. Every call and the
 * subscription carry a raw State pointer. The destructor therefore cancels the calls and
 * unsubscribes, and finish drops cancelled replies before anything touches State.
 */
#include "shell/backend/desktop_color_scheme.hpp"

#include <gtk/gtk.h>

#include "shell/appearance/color_scheme.hpp"
#include "shell/runtime/callback_guard.hpp"
#include "shell/support/gobject_ptr.hpp"

namespace shell::backend {

namespace {

constexpr const char* kPreferDark = "gtk-application-prefer-dark-theme";

}  // namespace

struct DesktopColorScheme::State {
    GObjectPtr<GDBusConnection> bus;
    // One cancellable shared by both portal calls, so the destructor's single cancel stops
    // whichever is pending.
    GObjectPtr<GCancellable> cancellable = adopt(g_cancellable_new());
    std::optional<settings::Theme> window_theme;
    // Zero until follow subscribes; follow sets it before any call starts.
    guint subscription = 0;
    // Whether the preference holds a value of ours, which going back to GTK's own undoes.
    bool set_by_us = false;

    void apply(appearance::DarkThemePreference preference) {
        GtkSettings* gtk = gtk_settings_get_default();
        // Without a default GtkSettings (no display), the preference is dropped.
        if (gtk == nullptr) return;
        if (preference == appearance::DarkThemePreference::Toolkit) {
            // The property is only reset when this code set it, so a value set elsewhere is left
            // alone.
            if (set_by_us) gtk_settings_reset_property(gtk, kPreferDark);
            set_by_us = false;
            return;
        }
        // Dark writes TRUE. Any other preference other than Toolkit writes FALSE, forcing the
        // light variant.
        g_object_set(gtk, kPreferDark, preference == appearance::DarkThemePreference::Dark, nullptr);
        set_by_us = true;
    }

    // The reply of a call on `source`, or null for an error. A cancelled call gives nothing at
    // all: its State may be gone.
    static bool finish(GObject* source, GAsyncResult* result, GVariantPtr& reply) {
        GError* failure = nullptr;
        // reply becomes null on any error. The error is taken into GErrorPtr so it is freed on
        // return.
        reply.reset(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &failure));
        const GErrorPtr error(failure);
        // Only cancellation returns false. Other errors return true with a null reply, which the
        // callers treat as "no answer".
        return !(error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED));
    }

    void ask_version() {
        g_dbus_connection_call(bus.get(), appearance::kPortalBusName, appearance::kPortalObjectPath,
                               "org.freedesktop.DBus.Properties", "Get",
                               g_variant_new("(ss)", appearance::kSettingsInterface, "version"),
                               nullptr, G_DBUS_CALL_FLAGS_NONE, -1, cancellable.get(),
                               &State::version_answered, this);
    }

    static void version_answered(GObject* source, GAsyncResult* result, gpointer data) {
        runtime::guard_callback([&] {
            GVariantPtr reply;
            if (!finish(source, result, reply)) return;
            auto* state = static_cast<State*>(data);
            if (!reply) {
                // No portal on the bus (or one that cannot say its version).
                state->apply(appearance::preference_from_reply(state->window_theme, nullptr));
                return;
            }
            // read_method chooses the Settings method name from the version reply. The colour
            // scheme is then asked with it.
            state->read(appearance::read_method(reply.get()));
        });
    }

    void read(const char* method) {
        g_dbus_connection_call(bus.get(), appearance::kPortalBusName, appearance::kPortalObjectPath,
                               appearance::kSettingsInterface, method,
                               g_variant_new("(ss)", appearance::kAppearanceNamespace,
                                             appearance::kColorSchemeKey),
                               nullptr, G_DBUS_CALL_FLAGS_NONE, -1, cancellable.get(),
                               &State::value_answered, this);
    }

    static void value_answered(GObject* source, GAsyncResult* result, gpointer data) {
        runtime::guard_callback([&] {
            GVariantPtr reply;
            if (!finish(source, result, reply)) return;
            auto* state = static_cast<State*>(data);
            state->apply(appearance::preference_from_reply(state->window_theme, reply.get()));
        });
    }

    static void changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GVariant* parameters, gpointer data) {
        runtime::guard_callback([&] {
            auto* state = static_cast<State*>(data);
            // No preference means the signal changes nothing for GTK, so nothing is written.
            if (auto preference = appearance::preference_after_change(state->window_theme, parameters)) {
                state->apply(*preference);
            }
        });
    }
};

std::unique_ptr<DesktopColorScheme> DesktopColorScheme::follow(
    GDBusConnection* bus, std::optional<settings::Theme> window_theme) {
    std::unique_ptr<DesktopColorScheme> made(new DesktopColorScheme());
    // With no bus there is no State: nothing is asked, and the destructor returns at once.
    if (bus == nullptr) return made;
    made->state_ = std::make_unique<State>();
    State& state = *made->state_;
    state.bus = retain(bus);
    state.window_theme = window_theme;
    // Subscribed before the first question, so that no change between the answer and the
    // subscription is missed.
    state.subscription = g_dbus_connection_signal_subscribe(
        bus, appearance::kPortalBusName, appearance::kSettingsInterface, "SettingChanged",
        appearance::kPortalObjectPath, appearance::kAppearanceNamespace, G_DBUS_SIGNAL_FLAGS_NONE,
        &State::changed, &state, nullptr);
    state.ask_version();
    return made;
}

DesktopColorScheme::~DesktopColorScheme() {
    if (!state_) return;
    // Cancelled first, so pending replies come back as cancelled and never dereference the State
    // that is freed after this body.
    g_cancellable_cancel(state_->cancellable.get());
    g_dbus_connection_signal_unsubscribe(state_->bus.get(), state_->subscription);
}

}  // namespace shell::backend
