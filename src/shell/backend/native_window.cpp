/*
 * Builds a GTK top-level window around a WebKit view from a window spec. NativeWindow::open makes
 * the settings and the user content manager, constructs the view with both, lets the caller's
 * prepare step add to it, attaches the per-view handlers, then creates and configures the window,
 * loads the address and shows it. The window's destroy signal drops the recovery helper and calls
 * the owner's on_destroyed; it zeroes the handler id, so the destructor disconnects only when
 * destroy never came. The helpers turn logical sizes into pixels and RGBA images into pixbufs.
 */
#include "shell/backend/native_window.hpp"

#include <gtk/gtk.h>

#include <cmath>

#include "shell/backend/desktop_notifications.hpp"
#include "shell/backend/download_policy.hpp"
#include "shell/backend/new_window_handoff.hpp"
#include "shell/backend/permission_bar.hpp"
#include "shell/backend/shell_page_protocol.hpp"
#include "shell/backend/spell_checking.hpp"
#include "shell/backend/window_bars.hpp"
#include "shell/backend/window_keys.hpp"
#include "shell/runtime/callback_guard.hpp"

namespace shell::backend {

namespace {

// Rounds half away from zero: 99.5 gives 100, 99.4 gives 99.
int to_pixels(double logical) { return static_cast<int>(std::lround(logical)); }

GObjectPtr<WebKitSettings> make_settings(const settings::WindowSpec& spec) {
    auto made = adopt(webkit_settings_new());
    // Developer extras stay off unless the spec sets devtools.
    webkit_settings_set_enable_developer_extras(made.get(), spec.devtools.value_or(false));
    webkit_settings_set_enable_javascript(made.get(), !spec.javascript_disabled);
    if (spec.user_agent) webkit_settings_set_user_agent(made.get(), spec.user_agent->c_str());
    return made;
}

// The minimum is the content's: GTK adds what it draws around the content (the title bar and
// shadow of client-side decorations, as on Wayland) to the window's minimum itself. A minimum
// geometry hint would instead count those inside the window and let the content shrink below it.
void apply_size_limits(GtkWindow* window, GtkWidget* content, const settings::WindowSpec& spec) {
    // -1 leaves that side unconstrained, so a spec with only a minimum width lets the height
    // shrink freely.
    if (spec.min_width || spec.min_height) {
        gtk_widget_set_size_request(content, spec.min_width ? to_pixels(*spec.min_width) : -1,
                                    spec.min_height ? to_pixels(*spec.min_height) : -1);
    }
    GdkGeometry geometry{};
    int hints = 0;
    if (spec.max_width || spec.max_height) {
        // An unset side gets G_MAXINT16, so giving only a maximum width leaves the height
        // practically unlimited.
        geometry.max_width = spec.max_width ? to_pixels(*spec.max_width) : G_MAXINT16;
        geometry.max_height = spec.max_height ? to_pixels(*spec.max_height) : G_MAXINT16;
        hints |= GDK_HINT_MAX_SIZE;
    }
    if (hints != 0) {
        gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
    }
}

void apply_window_fields(GtkWindow* window, GtkWidget* content, const settings::WindowSpec& spec) {
    gtk_window_set_title(window, spec.title.c_str());
    gtk_window_set_default_size(window, to_pixels(spec.width), to_pixels(spec.height));
    apply_size_limits(window, content, spec);
    gtk_window_set_resizable(window, spec.resizable);
    gtk_window_set_decorated(window, spec.decorations);
    gtk_window_set_deletable(window, spec.closable);
    gtk_window_set_accept_focus(window, spec.focusable);
    // Focus on map needs both focus and focusable, so a non-focusable window never takes focus
    // when shown.
    gtk_window_set_focus_on_map(window, spec.focus && spec.focusable);
    gtk_window_set_keep_above(window, spec.always_on_top);
    gtk_window_set_keep_below(window, spec.always_on_bottom);
    gtk_window_set_skip_taskbar_hint(window, spec.skip_taskbar);
    // The one skip_taskbar field drives both the taskbar and the pager hint.
    gtk_window_set_skip_pager_hint(window, spec.skip_taskbar);
    if (spec.visible_on_all_workspaces) gtk_window_stick(window);
    if (spec.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    // A position is applied only when both x and y are given.
    if (spec.x && spec.y) gtk_window_move(window, to_pixels(*spec.x), to_pixels(*spec.y));
    if (spec.maximized) gtk_window_maximize(window);
    if (spec.fullscreen) gtk_window_fullscreen(window);
    if (spec.theme) {
        // This is the process-wide GTK setting, so it affects every window, and the last window
        // opened with a theme decides it.
        g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
                     *spec.theme == settings::Theme::Dark, nullptr);
    }
    if (spec.transparent) {
        // The RGBA visual is used only when the screen offers one; the window is made
        // app-paintable either way.
        GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window));
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) {
            gtk_widget_set_visual(GTK_WIDGET(window), visual);
        }
        gtk_widget_set_app_paintable(GTK_WIDGET(window), TRUE);
    }
}

void apply_webview_fields(WebKitWebView* view, const settings::WindowSpec& spec) {
    std::optional<GdkRGBA> background;
    if (spec.background_color) {
        const auto& color = *spec.background_color;
        // Channels run 0–255 and are scaled to 0–1: 128 becomes about 0.502.
        background = GdkRGBA{.red = color.red / 255.0, .green = color.green / 255.0,
                             .blue = color.blue / 255.0, .alpha = color.alpha / 255.0};
    }
    // Transparency wins over any background colour the spec gives.
    if (spec.transparent) background = GdkRGBA{.red = 0, .green = 0, .blue = 0, .alpha = 0};
    if (background) webkit_web_view_set_background_color(view, &*background);
    if (!spec.drag_drop_enabled) gtk_drag_dest_unset(GTK_WIDGET(view));
}

}  // namespace

// The image must be tightly packed RGBA, four bytes per pixel, as the row stride of width * 4
// assumes; g_bytes_new copies the pixels, and the pixbuf keeps its own reference to them, so the
// local reference can be dropped.
GObjectPtr<GdkPixbuf> pixbuf_from_image(const icons::Image& image) {
    GBytes* bytes = g_bytes_new(image.rgba.data(), image.rgba.size());
    auto pixbuf = adopt(gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8,
                                                  static_cast<int>(image.width),
                                                  static_cast<int>(image.height),
                                                  static_cast<int>(image.width * 4)));
    g_bytes_unref(bytes);
    return pixbuf;
}

void set_default_window_icon(const icons::Image& image) {
    // An empty image leaves the current default icon in place.
    if (image.rgba.empty()) return;
    auto pixbuf = pixbuf_from_image(image);
    gtk_window_set_default_icon(pixbuf.get());
}

Result<std::unique_ptr<NativeWindow>, WindowError> NativeWindow::open(WindowRequest request) {
    const settings::WindowSpec& spec = request.spec;
    std::unique_ptr<NativeWindow> made(new NativeWindow());
    made->label_ = spec.label;
    made->on_destroyed_ = std::move(request.on_destroyed);

    // The engine's order: the web context exists; then settings and the user content manager;
    // then the view, with all three as construct properties.
    auto settings = make_settings(spec);
    // Its scripts come from the prepare step, which adds them all in one order.
    auto content = adopt(webkit_user_content_manager_new());
    made->webview_ = retain(WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", request.context->get(), "settings", settings.get(),
        "user-content-manager", content.get(), nullptr)));
    apply_webview_fields(made->webview_.get(), spec);
    // The prepare step runs before the handlers below are attached and before the address loads,
    // so its scripts are in place for the first page.
    if (request.prepare) request.prepare(made->webview_.get(), content.get(), spec);
    attach_new_window_handoff(made->webview_.get(), spec.label);
    attach_download_policy(made->webview_.get());
    attach_permission_requests(made->webview_.get());
    attach_desktop_notifications(made->webview_.get());
    attach_spell_checking(made->webview_.get());
    made->recovery_ = std::make_unique<WindowRecovery>(made->webview_.get(), spec.label,
                                                       request.address);

    // GTK keeps top-level windows alive itself; this reference keeps the handle valid until the
    // shell lets go of the window.
    made->window_ = retain(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
    GtkWindow* window = made->window_.get();
    apply_window_fields(window, GTK_WIDGET(made->webview_.get()), spec);
    if (request.parent != nullptr) gtk_window_set_transient_for(window, request.parent);
    if (request.icon && !request.icon->rgba.empty()) {
        auto pixbuf = pixbuf_from_image(*request.icon);
        gtk_window_set_icon(window, pixbuf.get());
    }
    gtk_container_add(GTK_CONTAINER(window), make_window_content(made->webview_.get()));
    attach_window_keys(window, made->webview_.get(), spec.label, request.address);
    made->destroy_handler_ =
        g_signal_connect(window, "destroy", G_CALLBACK(&NativeWindow::on_destroy), made.get());

    webkit_web_view_load_uri(made->webview_.get(), request.address.c_str());
    // Everything is shown first and then the window alone is hidden, so showing it later also
    // shows its content.
    gtk_widget_show_all(GTK_WIDGET(window));
    if (!spec.visible) gtk_widget_hide(GTK_WIDGET(window));
    // Presenting only when visible, focus and focusable all hold.
    if (spec.visible && spec.focus && spec.focusable) gtk_window_present(window);
    return made;
}

void NativeWindow::on_destroy(GtkWidget*, gpointer self) {
    runtime::guard_callback([self] {
        auto* window = static_cast<NativeWindow*>(self);
        // Disconnected and zeroed here so the destructor does not disconnect it a second time.
        g_signal_handler_disconnect(window->window_.get(), window->destroy_handler_);
        window->destroy_handler_ = 0;
        // A window that is gone brings nothing back.
        window->recovery_.reset();
        if (window->on_destroyed_) window->on_destroyed_();
    });
}

NativeWindow::~NativeWindow() {
    // Only a window whose destroy signal never ran still has a handler here.
    if (destroy_handler_ != 0) g_signal_handler_disconnect(window_.get(), destroy_handler_);
}

}  // namespace shell::backend
