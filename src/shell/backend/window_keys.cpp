/*
 * Turns a window's browser keys and mouse buttons into webview actions. attach_window_keys stores
 * a WindowKeys record on the webview and connects two key-press handlers on the window, one before
 * and one after the window's own handler, plus a button handler on the webview. Each handler maps
 * the event through window::key_action or window::button_action and runs act, and the event stops
 * only when act reports it acted. act reloads, walks the history past shell pages, or queues
 * printing on the main loop; the printing flag in WindowKeys keeps a repeated Print from queuing a
 * second dialog while one is pending.
 */
#include "shell/backend/window_keys.hpp"

#include <cstdio>

#include "shell/backend/shell_page_protocol.hpp"
#include "shell/runtime/callback_guard.hpp"
#include "shell/support/gobject_ptr.hpp"
#include "shell/window/key_actions.hpp"

namespace shell::backend {

namespace {

using window::WindowAction;

constexpr const char* kKeysKey = "qel-window-keys";

// Per-webview state owned by the webview's object data and freed with it; page_address is what a
// reload loads while a shell page is shown.
struct WindowKeys {
    std::string window_label;
    std::string page_address;
    bool printing = false;  // a print dialog is asked for or open
};

// Requires attach_window_keys to have run for this webview; every path that reaches this call
// starts from a handler connected there.
WindowKeys& keys_of(WebKitWebView* webview) {
    return *static_cast<WindowKeys*>(g_object_get_data(G_OBJECT(webview), kKeysKey));
}

window::KeyPress key_press_of(const GdkEventKey* event) {
    // The default modifier mask leaves out lock keys such as Caps Lock, so Ctrl+R still matches
    // while a lock is on.
    const guint state = event->state & gtk_accelerator_get_default_mod_mask();
    using window::KeyModifiers;
    KeyModifiers modifiers = KeyModifiers::None;
    if ((state & GDK_SHIFT_MASK) != 0) modifiers = modifiers | KeyModifiers::Shift;
    if ((state & GDK_CONTROL_MASK) != 0) modifiers = modifiers | KeyModifiers::Control;
    // Meta is Alt on the keymaps that name it at all.
    if ((state & (GDK_MOD1_MASK | GDK_META_MASK)) != 0) modifiers = modifiers | KeyModifiers::Alt;
    if ((state & (GDK_SUPER_MASK | GDK_HYPER_MASK)) != 0) modifiers = modifiers | KeyModifiers::Other;
    // Lowering the keysym makes Shift+R and r the same key; Shift is still reported in the
    // modifiers.
    return {.keysym = gdk_keyval_to_lower(event->keyval), .modifiers = modifiers};
}

bool on_shell_page(WebKitWebView* webview) {
    const gchar* uri = webkit_web_view_get_uri(webview);
    return uri != nullptr && is_shell_page(uri);
}

// Goes `step` (-1 back, 1 forward) through the history to the nearest entry that is not one of
// the shell's pages. False when there is none.
bool go_through_history(WebKitWebView* webview, int step) {
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(webview);
    // Index -1 is the previous entry and 1 the next: with the history [page, shell page, current],
    // going back skips the shell page at -1 and lands on -2.
    for (int index = step;; index += step) {
        WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(list, index);
        // Past either end of the list the item is null, which ends the walk without moving.
        if (item == nullptr) return false;
        const gchar* uri = webkit_back_forward_list_item_get_uri(item);
        if (uri != nullptr && is_shell_page(uri)) continue;
        webkit_web_view_go_to_back_forward_list_item(webview, item);
        return true;
    }
}

void on_print_failed(WebKitPrintOperation*, GError* error, gpointer label) {
    std::fprintf(stderr, "window \"%s\": the page could not be printed: %s\n",
                 static_cast<const std::string*>(label)->c_str(), error->message);
}

void free_label(gpointer label, GClosure*) { delete static_cast<std::string*>(label); }

// Runs from the main loop, not inside the key's dispatch: the dialog runs a loop of its own
// until it is closed.
gboolean print_now(gpointer data) {
    const GObjectPtr<WebKitWebView> webview(static_cast<WebKitWebView*>(data));
    runtime::guard_callback([&] {
        WindowKeys& keys = keys_of(webview.get());
        GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(webview.get()));
        // The print dialog needs a GtkWindow as its parent; a webview that is not in a window
        // prints nothing, but the flag is still cleared.
        if (GTK_IS_WINDOW(toplevel)) {
            auto operation = adopt(webkit_print_operation_new(webview.get()));
            // The label is copied for the handler and freed by free_label when the handler is
            // disconnected, so the message does not depend on the webview's WindowKeys still
            // existing.
            g_signal_connect_data(operation.get(), "failed", G_CALLBACK(&on_print_failed),
                                  new std::string(keys.window_label), &free_label,
                                  static_cast<GConnectFlags>(0));
            webkit_print_operation_run_dialog(operation.get(), GTK_WINDOW(toplevel));
        }
        // Cleared only after the dialog returns, so a Print key pressed during the dialog's own
        // loop is swallowed by act instead of queuing another dialog.
        keys.printing = false;
    });
    return G_SOURCE_REMOVE;
}

bool act(WebKitWebView* webview, WindowAction action) {
    switch (action) {
        // None returns false, so the event goes on to the page or to other widgets.
        case WindowAction::None: return false;
        case WindowAction::Reload:
        case WindowAction::ReloadBypassingCache:
            // Reloading a shell page would only serve the shell page again; loading the window's
            // page address retries the real page.
            if (on_shell_page(webview)) {
                webkit_web_view_load_uri(webview, keys_of(webview).page_address.c_str());
            } else if (action == WindowAction::Reload) {
                webkit_web_view_reload(webview);
            } else {
                webkit_web_view_reload_bypass_cache(webview);
            }
            return true;
        // Back and Forward stop the event only when a non-shell entry was found; otherwise the key
        // or button passes on.
        case WindowAction::Back: return go_through_history(webview, -1);
        case WindowAction::Forward: return go_through_history(webview, 1);
        case WindowAction::Print: {
            WindowKeys& keys = keys_of(webview);
            if (!keys.printing) {
                keys.printing = true;
                // The idle source holds a reference to the webview until print_now runs, and the
                // key's dispatch returns before the dialog's loop starts.
                g_idle_add(&print_now, g_object_ref(webview));
            }
            // Print reports the key as taken even when a dialog is already pending, so the page
            // does not get it.
            return true;
        }
    }
    return false;
}

gboolean on_key(GdkEventKey* event, WebKitWebView* webview, window::KeyMoment moment) {
    bool taken = false;
    // `taken` starts false, so the event propagates unless act reports that it acted.
    runtime::guard_callback([&] { taken = act(webview, window::key_action(key_press_of(event), moment)); });
    return taken ? GDK_EVENT_STOP : GDK_EVENT_PROPAGATE;
}

// Connected without G_CONNECT_AFTER, so it runs before the window's own handler passes the key to
// the page.
gboolean on_key_before_page(GtkWidget*, GdkEventKey* event, gpointer webview) {
    return on_key(event, static_cast<WebKitWebView*>(webview), window::KeyMoment::BeforePage);
}

// Connected after the window's own handler, which gives the key to the page first: runs for a
// key the page left alone (the engine dispatches it again), or one no widget took.
gboolean on_key_left_by_page(GtkWidget*, GdkEventKey* event, gpointer webview) {
    return on_key(event, static_cast<WebKitWebView*>(webview), window::KeyMoment::LeftByPage);
}

gboolean on_button(GtkWidget* widget, GdkEventButton* event, gpointer) {
    bool taken = false;
    runtime::guard_callback([&] {
        // GTK emits a plain press before each double and triple press, so one click series reaches
        // button_action as Single, then Double, then Triple.
        const auto press = event->type == GDK_3BUTTON_PRESS   ? window::ButtonPress::Triple
                           : event->type == GDK_2BUTTON_PRESS ? window::ButtonPress::Double
                                                              : window::ButtonPress::Single;
        taken = act(WEBKIT_WEB_VIEW(widget), window::button_action(event->button, press));
    });
    return taken ? GDK_EVENT_STOP : GDK_EVENT_PROPAGATE;
}

}  // namespace

void attach_window_keys(GtkWindow* window, WebKitWebView* webview, const std::string& window_label,
                        const std::string& page_address) {
    // Setting data again under this key frees the earlier record, so a second call starts over
    // with the printing flag cleared.
    g_object_set_data_full(G_OBJECT(webview), kKeysKey,
                           new WindowKeys{.window_label = window_label, .page_address = page_address},
                           [](gpointer keys) { delete static_cast<WindowKeys*>(keys); });
    // Tied to the webview: disconnected when it goes.
    g_signal_connect_object(window, "key-press-event", G_CALLBACK(&on_key_before_page), webview,
                            static_cast<GConnectFlags>(0));
    g_signal_connect_object(window, "key-press-event", G_CALLBACK(&on_key_left_by_page), webview,
                            G_CONNECT_AFTER);
    // Connected on the webview with no data: the handler gets the webview from its widget
    // argument.
    g_signal_connect(webview, "button-press-event", G_CALLBACK(&on_button), nullptr);
}

}  // namespace shell::backend
