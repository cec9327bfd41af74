/*
 * Turns some responses into downloads. The decide-policy handler looks only at response decisions:
 * it downloads attachments and any MIME type the view cannot show, and returns TRUE for them.
 * Every other decision is left to WebKit's default by returning FALSE.
 */
#include "shell/backend/download_policy.hpp"

#include <libsoup/soup.h>

#include "shell/runtime/callback_guard.hpp"

namespace shell::backend {

namespace {

// Parses Content-Disposition through libsoup. There is no attachment when the response has no
// headers or no such header. The disposition is compared without regard to case, and the parsed
// strings are freed.
bool is_attachment(WebKitURIResponse* response) {
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    if (headers == nullptr) return false;
    char* disposition = nullptr;
    GHashTable* parameters = nullptr;
    if (!soup_message_headers_get_content_disposition(headers, &disposition, &parameters))
        return false;
    const bool attachment = g_ascii_strcasecmp(disposition, "attachment") == 0;
    g_free(disposition);
    if (parameters != nullptr) g_hash_table_destroy(parameters);
    return attachment;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    // Navigation and new-window decisions pass untouched to the engine.
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    // Stays FALSE unless the download branch ran, so anything not downloaded goes to the engine's
    // default.
    gboolean handled = FALSE;
    runtime::guard_callback([&] {
        auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        WebKitURIResponse* response =
            webkit_response_policy_decision_get_response(response_decision);
        if (is_attachment(response) ||
            !webkit_response_policy_decision_is_mime_type_supported(response_decision)) {
            webkit_policy_decision_download(decision);
            handled = TRUE;
        }
    });
    // Anything else the view shows, by the engine's own policy.
    return handled;
}

}  // namespace

void attach_download_policy(WebKitWebView* webview) {
    g_signal_connect(webview, "decide-policy", G_CALLBACK(&on_decide_policy), nullptr);
}

}  // namespace shell::backend
