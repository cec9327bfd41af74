/*
 * Turns spell checking on for a web context once, after the first load of a webview on it
 * finishes. on_load_changed disconnects itself at that load, marks the context so that other
 * webviews skip it, and queues set_up on an idle source holding a reference to the context. set_up
 * asks for the spelling languages of the user's locales and enables checking only if the engine
 * kept at least one of them; otherwise it prints the languages that had no dictionary.
 */
#include "shell/backend/spell_checking.hpp"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "shell/runtime/callback_guard.hpp"
#include "shell/support/gobject_ptr.hpp"
#include "shell/window/spelling_languages.hpp"

namespace shell::backend {

namespace {

constexpr const char* kSetUpKey = "qel-spell-checking";

void set_up(WebKitWebContext* context) {
    std::vector<std::string_view> locale_names;
    for (const gchar* const* name = g_get_language_names(); *name != nullptr; ++name) {
        locale_names.emplace_back(*name);
    }
    const auto wanted = window::spelling_languages(locale_names);
    if (wanted.empty()) return;  // the C locale: no language to check in
    std::vector<const gchar*> languages;
    // The pointers borrow from `wanted`, which lives until set_up returns; the trailing nullptr
    // ends the array for WebKit.
    for (const std::string& language : wanted) languages.push_back(language.c_str());
    languages.push_back(nullptr);
    webkit_web_context_set_spell_checking_languages(context, languages.data());
    // The engine keeps the languages it found a dictionary for.
    const gchar* const* kept = webkit_web_context_get_spell_checking_languages(context);
    if (kept != nullptr && kept[0] != nullptr) {
        webkit_web_context_set_spell_checking_enabled(context, TRUE);
        return;
    }
    std::string asked;
    // Joins the asked languages for the message: {"fr", "de"} gives "fr, de".
    for (const std::string& language : wanted) asked += (asked.empty() ? "" : ", ") + language;
    std::fprintf(stderr, "spell checking is off: no dictionary for %s\n", asked.c_str());
}

gboolean set_up_now(gpointer data) {
    const GObjectPtr<WebKitWebContext> context(static_cast<WebKitWebContext*>(data));
    runtime::guard_callback([&] { set_up(context.get()); });
    // Returning G_SOURCE_REMOVE makes each queued source run only once.
    return G_SOURCE_REMOVE;
}

void on_load_changed(WebKitWebView* webview, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    // Disconnected at the first finished load whatever the context's state, so this webview never
    // reaches the setup again.
    g_signal_handlers_disconnect_by_func(webview, reinterpret_cast<gpointer>(&on_load_changed), nullptr);
    WebKitWebContext* context = webkit_web_view_get_context(webview);
    // The flag is set before the idle source runs, so a second webview finishing its load in
    // between does not queue a second setup.
    if (g_object_get_data(G_OBJECT(context), kSetUpKey) != nullptr) return;
    g_object_set_data(G_OBJECT(context), kSetUpKey, GINT_TO_POINTER(1));
    // From the main loop once the load's own handlers have run.
    g_idle_add(&set_up_now, g_object_ref(context));
}

}  // namespace

void attach_spell_checking(WebKitWebView* webview) {
    g_signal_connect(webview, "load-changed", G_CALLBACK(&on_load_changed), nullptr);
}

}  // namespace shell::backend
