#pragma once

// One window of the window list: a GTK top-level window whose whole content is one WebKitGTK
// webview. The window honours the WindowSpec fields that GTK and WebKitGTK can honour (the README
// lists those ignored on Linux). It brings its page back by itself when the page's web process
// dies or a load fails for a network reason (WindowRecovery), and hands requests for new windows
// to the user's browser.

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/support/gobject_ptr.hpp"
#include "shell/backend/web_context.hpp"
#include "shell/backend/window_recovery.hpp"
#include "shell/backend/window_error.hpp"
#include "shell/icons/image.hpp"
#include "shell/settings/window_spec.hpp"
#include "shell/support/result.hpp"

namespace shell::backend {

// Called once a webview exists, with its own user content manager, before it loads anything:
// the place where the page channel adds the page scripts (its bridge, then the global scripts)
// and its script-message handler.
using PrepareWebview =
    std::function<void(WebKitWebView*, WebKitUserContentManager*, const settings::WindowSpec&)>;

struct WindowRequest {
    const settings::WindowSpec& spec;
    std::string address;                  // what the webview loads
    std::shared_ptr<WebContext> context;  // the web context it runs in
    const std::optional<icons::Image>& icon;
    GtkWindow* parent = nullptr;  // set when the window record names an existing parent window
    PrepareWebview prepare;       // may be empty
    std::function<void()> on_destroyed;  // when the window is gone (closed by the user)
};

class NativeWindow {
public:
    [[nodiscard]] static Result<std::unique_ptr<NativeWindow>, WindowError> open(WindowRequest request);

    ~NativeWindow();
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    [[nodiscard]] GtkWindow* window() const { return window_.get(); }
    [[nodiscard]] WebKitWebView* webview() const { return webview_.get(); }
    [[nodiscard]] const std::string& label() const { return label_; }

private:
    NativeWindow() = default;
    static void on_destroy(GtkWidget*, gpointer self);
    std::string label_;
    GObjectPtr<GtkWindow> window_;
    GObjectPtr<WebKitWebView> webview_;
    std::unique_ptr<WindowRecovery> recovery_;  // released before the webview
    std::function<void()> on_destroyed_;
    gulong destroy_handler_ = 0;
};

// Makes `image` the icon of every window that has none of its own (dialogs included).
void set_default_window_icon(const icons::Image& image);

// A GdkPixbuf holding a copy of `image`.
[[nodiscard]] GObjectPtr<GdkPixbuf> pixbuf_from_image(const icons::Image& image);

}  // namespace shell::backend
