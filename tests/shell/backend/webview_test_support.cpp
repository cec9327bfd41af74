/*
 * Drives the default GLib main context by hand so tests can wait on webview state: run_until polls
 * a predicate between single non-blocking iterations, and evaluate starts an asynchronous page
 * script, then waits through run_until for its callback to fill an outcome held on evaluate's own
 * stack.
 */
#include "shell/backend/webview_test_support.hpp"

#include "shell/support/gobject_ptr.hpp"

namespace qel::backend_test {

using namespace std::chrono_literals;

bool run_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // Checked only after the predicate is false, so a condition that already holds returns
        // true even with a zero limit.
        if (std::chrono::steady_clock::now() > deadline) return false;
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    return true;
}

std::string uri_of(WebKitWebView* view) {
    const gchar* uri = webkit_web_view_get_uri(view);
    return uri == nullptr ? "" : uri;
}

std::string evaluate(WebKitWebView* view, const std::string& script) {
    struct Outcome {
        bool done = false;
        std::string text;
    } outcome;
    webkit_web_view_evaluate_javascript(
        view, script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* out = static_cast<Outcome*>(data);
            GError* error = nullptr;
            const auto value = shell::adopt(
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error));
            if (value) {
                const shell::GCharPtr text{jsc_value_to_string(value.get())};
                out->text = text.get();
            } else {
                const shell::GErrorPtr owned{error};
                out->text = std::string("error: ") + owned->message;
            }
            out->done = true;
        },
        &outcome);
    // If the 20 s limit passes before the callback runs, the returned text is empty, neither a
    // result nor an "error: " text.
    run_until([&] { return outcome.done; }, 20s);
    return outcome.text;
}

}  // namespace qel::backend_test
