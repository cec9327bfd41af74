/*
 * Keeps per-webview permission state as object data and passes WebKit's permission signals to
 * permissions::PermissionRequests, which returns Steps. carry_out performs each set of Steps: it
 * allows or denies pending requests, removes the current info bar, writes log lines and shows a
 * new bar in the window's bar strip. The bar's buttons come back through on_bar_response as an
 * Answer. Committed loads and a dead web process report the document as changed or gone, and their
 * Steps are carried out the same way. Permission-state queries are answered straight from the
 * PermissionStore of the webview's web context. All the state is freed with the webview through
 * free_state.
 */
#include "shell/backend/permission_bar.hpp"

#include <map>
#include <memory>

#include "shell/backend/permission_store_glue.hpp"
#include "shell/backend/window_bars.hpp"
#include "shell/permissions/permission_prompt.hpp"
#include "shell/permissions/permission_requests.hpp"
#include "shell/runtime/backtrace.hpp"
#include "shell/runtime/callback_guard.hpp"
#include "shell/support/gobject_ptr.hpp"

namespace shell::backend {

namespace {

using permissions::Answer;
using permissions::PermissionKind;

constexpr const char* kStateKey = "qel-permission-requests";

struct WebviewPermissions {
    explicit WebviewPermissions(std::shared_ptr<permissions::PermissionStore> kept)
        : store(std::move(kept)), requests(*store) {}
    ~WebviewPermissions() {
        // A request nobody answered is refused (WebKit refuses one that is let go undecided,
        // but not before its last reference goes: say it here).
        for (auto& [id, request] : pending) webkit_permission_request_deny(request.get());
        // Unregisters the weak pointer so that a bar destroyed later does not write into this
        // freed struct.
        if (bar != nullptr) g_object_remove_weak_pointer(G_OBJECT(bar), reinterpret_cast<gpointer*>(&bar));
    }
    std::shared_ptr<permissions::PermissionStore> store;
    permissions::PermissionRequests requests;
    // Requests still waiting for an answer, keyed by the id given to PermissionRequests, each
    // holding a reference so it outlives the signal.
    std::map<permissions::RequestId, GObjectPtr<WebKitPermissionRequest>> pending;
    // Ids start at 1 and grow by one for each request the webview receives, including those left
    // to the engine.
    permissions::RequestId next_id = 1;
    GtkWidget* bar = nullptr;  // owned by the strip; a weak pointer, cleared when the window goes
};

WebviewPermissions* state_of(WebKitWebView* webview) {
    return static_cast<WebviewPermissions*>(g_object_get_data(G_OBJECT(webview), kStateKey));
}

// Requests that match none of the checks stay PermissionKind::Other.
permissions::Asked asked_by(WebKitPermissionRequest* request) {
    permissions::Asked asked{.kind = PermissionKind::Other, .other_site = {}};
    if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
        asked.kind = PermissionKind::Notifications;
    } else if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) {
        asked.kind = PermissionKind::Geolocation;
    } else if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request)) {
        asked.kind = PermissionKind::ClipboardRead;
    } else if (WEBKIT_IS_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request)) {
        asked.kind = PermissionKind::StorageAccess;
        // The engine's own name of the frame's site (its registrable domain), not a page's text.
        const char* site = webkit_website_data_access_permission_request_get_requesting_domain(
            WEBKIT_WEBSITE_DATA_ACCESS_PERMISSION_REQUEST(request));
        asked.other_site = site == nullptr ? "" : site;
    } else if (WEBKIT_IS_MEDIA_KEY_SYSTEM_PERMISSION_REQUEST(request)) {
        asked.kind = PermissionKind::MediaKeySystem;
    } else if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        // Display capture is checked first. A request with video is Camera and any other
        // user-media request is Microphone, so camera plus microphone together counts as Camera.
        if (webkit_user_media_permission_is_for_display_device(media)) {
            asked.kind = PermissionKind::ScreenCapture;
        } else if (webkit_user_media_permission_is_for_video_device(media)) {
            asked.kind = PermissionKind::Camera;
        } else {
            asked.kind = PermissionKind::Microphone;
        }
    } else if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) {
        asked.kind = PermissionKind::DeviceInfo;
    } else if (WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) {
        asked.kind = PermissionKind::PointerLock;
    }
    return asked;
}

void on_bar_response(GtkInfoBar*, gint response, gpointer webview);

GtkWidget* make_bar(WebKitWebView* webview, const std::string& text) {
    GtkWidget* bar = gtk_info_bar_new();
    auto* info = GTK_INFO_BAR(bar);
    gtk_info_bar_set_message_type(info, GTK_MESSAGE_QUESTION);
    // The close button gives a response that is neither accept nor reject, which on_bar_response
    // turns into Answer::Dismiss.
    gtk_info_bar_set_show_close_button(info, TRUE);
    GtkWidget* label = gtk_label_new(text.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
    gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(info)), label);
    // Plain labels: Alt with a letter stays the page's.
    for (const auto& [label_text, response] :
         {std::pair{permissions::kRefuseLabel, GTK_RESPONSE_REJECT},
          std::pair{permissions::kAllowLabel, GTK_RESPONSE_ACCEPT}}) {
        GtkWidget* button = gtk_info_bar_add_button(info, label_text, response);
        gtk_button_set_use_underline(GTK_BUTTON(button), FALSE);
    }
    // Tied to the webview, so the handler is disconnected once the webview is gone.
    g_signal_connect_object(bar, "response", G_CALLBACK(on_bar_response), webview,
                            static_cast<GConnectFlags>(0));
    return bar;
}

void carry_out(WebKitWebView* webview, WebviewPermissions& state, permissions::Steps steps) {
    // Each request is moved out and erased before it is answered, so it is answered once only and
    // the destructor does not deny it again; ids no longer pending are skipped.
    const auto settle = [&state](const std::vector<permissions::RequestId>& ids, bool allow) {
        for (const auto id : ids) {
            auto found = state.pending.find(id);
            if (found == state.pending.end()) continue;
            auto request = std::move(found->second);
            state.pending.erase(found);
            if (allow) {
                webkit_permission_request_allow(request.get());
            } else {
                webkit_permission_request_deny(request.get());
            }
        }
    };
    settle(steps.allow, true);
    settle(steps.refuse, false);
    // The weak pointer is removed and state.bar cleared before the destroy, so state.bar never
    // names a bar being torn down.
    if (steps.remove_bar && state.bar != nullptr) {
        GtkWidget* bar = state.bar;
        g_object_remove_weak_pointer(G_OBJECT(bar), reinterpret_cast<gpointer*>(&state.bar));
        state.bar = nullptr;
        gtk_widget_destroy(bar);
    }
    for (const auto& line : steps.log_lines) runtime::write_to_stderr(line + "\n");
    if (steps.show) {
        GtkBox* strip = bar_strip_of(webview);
        // With no strip the pending request is answered as dismissed, and the Steps this gives are
        // carried out the same way.
        if (strip == nullptr) {
            // No window to ask in: refused this time.
            carry_out(webview, state, state.requests.answered(Answer::Dismiss));
            return;
        }
        state.bar = make_bar(webview, *steps.show);
        // Clears state.bar by itself if the bar is destroyed along with its window.
        g_object_add_weak_pointer(G_OBJECT(state.bar), reinterpret_cast<gpointer*>(&state.bar));
        add_bar(strip, state.bar);
    }
}

void on_bar_response(GtkInfoBar* bar, gint response, gpointer webview) {
    runtime::guard_callback([&] {
        auto* view = WEBKIT_WEB_VIEW(webview);
        WebviewPermissions* state = state_of(view);
        // Responses from a bar that is no longer the current one are ignored.
        if (state == nullptr || state->bar != GTK_WIDGET(bar)) return;
        // For example, GTK_RESPONSE_ACCEPT gives Allow, GTK_RESPONSE_REJECT gives Refuse, and the
        // close button or any other response gives Dismiss.
        const Answer answer = response == GTK_RESPONSE_ACCEPT   ? Answer::Allow
                              : response == GTK_RESPONSE_REJECT ? Answer::Refuse
                                                                : Answer::Dismiss;
        carry_out(view, *state, state->requests.answered(answer));
    });
}

gboolean on_permission_request(WebKitWebView* webview, WebKitPermissionRequest* request, gpointer) {
    // TRUE tells WebKit this handler owns the decision; FALSE leaves the request to the engine's
    // default handling.
    gboolean handled = TRUE;
    runtime::guard_callback([&] {
        WebviewPermissions* state = state_of(webview);
        if (state == nullptr) {
            handled = FALSE;
            return;
        }
        const auto id = state->next_id++;
        auto steps = state->requests.asked(id, asked_by(request));
        if (steps.leave_to_engine) {
            handled = FALSE;
            return;
        }
        // Retained so the request stays alive until carry_out or the destructor allows or denies
        // it.
        state->pending.emplace(id, retain(request));
        carry_out(webview, *state, std::move(steps));
    });
    return handled;
}

gboolean on_query_permission_state(WebKitWebView* webview, WebKitPermissionStateQuery* query,
                                   gpointer) {
    // Stays FALSE for names with no known kind, or when the webview has no state, so WebKit
    // answers those itself.
    gboolean handled = FALSE;
    runtime::guard_callback([&] {
        WebviewPermissions* state = state_of(webview);
        const auto kind = permissions::kind_from_query_name(webkit_permission_state_query_get_name(query));
        if (state == nullptr || !kind) return;
        handled = TRUE;
        const auto handling = permissions::handling_of(*kind);
        // Kinds handled as Refuse report denied without looking in the store.
        if (handling == permissions::Handling::Refuse) {
            webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_DENIED);
            return;
        }
        // The engine's origin of the asking document, the one its answers were kept under.
        GCharPtr origin(webkit_security_origin_to_string(webkit_permission_state_query_get_security_origin(query)));
        // Looked up with an empty site. For example, an origin with Allowed stored for its kind
        // reports granted, one with no stored decision reports prompt, and any other stored
        // decision reports denied.
        const auto decision = state->store->decision(permissions::PermissionKey{
            .origin = origin ? origin.get() : "", .kind = *kind, .site = ""});
        webkit_permission_state_query_finish(
            query, !decision                                       ? WEBKIT_PERMISSION_STATE_PROMPT
                   : *decision == permissions::Decision::Allowed ? WEBKIT_PERMISSION_STATE_GRANTED
                                                                 : WEBKIT_PERMISSION_STATE_DENIED);
    });
    return handled;
}

void on_load_changed(WebKitWebView* webview, WebKitLoadEvent event, gpointer) {
    runtime::guard_callback([&] {
        WebviewPermissions* state = state_of(webview);
        if (state == nullptr || event != WEBKIT_LOAD_COMMITTED) return;
        const gchar* uri = webkit_web_view_get_uri(webview);
        // A commit with no URI is treated as the document being gone, as after the web process
        // dies.
        carry_out(webview, *state,
                  uri == nullptr ? state->requests.document_gone() : state->requests.document_committed(uri));
    });
}

void on_web_process_terminated(WebKitWebView* webview, WebKitWebProcessTerminationReason, gpointer) {
    runtime::guard_callback([&] {
        if (WebviewPermissions* state = state_of(webview)) {
            carry_out(webview, *state, state->requests.document_gone());
        }
    });
}

void free_state(gpointer state) { delete static_cast<WebviewPermissions*>(state); }

}  // namespace

void attach_permission_requests(WebKitWebView* webview) {
    // The store belongs to the web context, so every webview of that context shares its stored
    // decisions.
    auto* state = new WebviewPermissions(permission_store_of(webkit_web_view_get_context(webview)));
    g_object_set_data_full(G_OBJECT(webview), kStateKey, state, free_state);
    g_signal_connect(webview, "permission-request", G_CALLBACK(on_permission_request), nullptr);
    g_signal_connect(webview, "query-permission-state", G_CALLBACK(on_query_permission_state), nullptr);
    g_signal_connect(webview, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(webview, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
}

}  // namespace shell::backend
