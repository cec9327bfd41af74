/*
 * Runs the built shell. The constructor bundles the invoke key, base address, access gate and its
 * lock, command registry and prototype-freezing flag into one page-channel setup shared by every
 * window. run starts the event loop with set_up as its ready callback; set_up opens each window
 * marked create, and open_window resolves the page address, finds or makes a matching web context
 * and opens the native window with a prepare step that attaches the page channel. Windows are
 * tracked by label, and closing the last one quits the loop with 0.
 */
#include "shell/builder/running_shell.hpp"

#include <source_location>
#include <variant>

#include "shell/backend/desktop_notifications.hpp"
#include "shell/builder/webview_folders.hpp"
#include "shell/paths/app_directories.hpp"
#include "shell/runtime/fatal.hpp"
#include "shell/runtime/fatal_report.hpp"
#include "shell/settings/base_address.hpp"

namespace shell::builder {

namespace {

// What the window's webview loads.
Result<std::string, backend::WindowError> page_address(const settings::WindowSpec& spec,
                                                       const settings::FrontendSettings& frontend) {
    // An external or custom-protocol URL is used as given; only an app path is resolved against
    // the base address.
    if (const auto* external = std::get_if<settings::ExternalUrl>(&spec.url)) {
        return external->url.href();
    }
    if (const auto* custom = std::get_if<settings::CustomProtocolUrl>(&spec.url)) {
        return custom->url.href();
    }
    const auto& app_path = std::get<settings::AppPath>(spec.url);
    const auto resolved = settings::resolve_app_path(settings::base_address(frontend), app_path.path);
    // A path that cannot be resolved fails the window, with a message naming both the path and the
    // window's label.
    if (!resolved) {
        return Failure{backend::WindowError{
            .message = "the page \"" + app_path.path + "\" of window \"" + spec.label +
                       "\" does not resolve against the application's base address"}};
    }
    return resolved->href();
}

}  // namespace

// The user's base folders are read from the environment at this call, so it has to run before the
// environment is changed.
backend::WebviewFolders application_webview_folders(const settings::ShellSettings& settings) {
    const auto folders = paths::webview_folders(paths::app_directories(
        paths::user_base_folders_from_environment(), settings.identifier,
        settings.app.directory_override));
    return backend::WebviewFolders{.data = folders.data, .cache = folders.cache};
}

RunningShell::RunningShell(Application application, std::unique_ptr<backend::EventLoop> loop,
                           backend::WebviewFolders folders)
    : application_(std::move(application)),
      loop_(std::move(loop)),
      folders_(std::move(folders)),
      page_channel_(std::make_shared<const backend::PageChannelSetup>(backend::PageChannelSetup{
          .key = application_.invoke_key,
          .base_address = settings::base_address(application_.settings.frontend),
          // The local protocol is recognised by its own rule; no other custom protocol exists.
          .custom_protocols = {},
          .gate = application_.access_gate->gate,
          .gate_lock = application_.access_gate->lock,
          .registry = *application_.command_groups,
          .builder_handler = channel::default_command_handler(),
          .freezing = application_.settings.app.security.freeze_prototype
                          ? channel::PrototypeFreezing::Yes
                          : channel::PrototypeFreezing::No})) {
    // The activate handler captures this, so the shell must outlive the loop it owns.
    loop_->on_activate([this] { present_windows(); });
}

// setup_failed_ tells a failed set-up from an ordinary exit, because both end the loop and 101
// could also be a loop's real exit code.
std::optional<int> RunningShell::run() {
    const int code = loop_->run([this] {
        // Nothing may unwind through the loop: a failure is reported here and ends the loop.
        try {
            auto outcome = set_up();
            if (!outcome.ok()) {
                runtime::write_fatal_report("Failed to setup app: " + outcome.error().text(),
                                            std::source_location::current());
                setup_failed_ = true;
                loop_->quit(101);
            }
        } catch (const runtime::FatalError&) {
            setup_failed_ = true;
            loop_->quit(101);
        }
    });
    if (setup_failed_) return std::nullopt;
    return code;
}

Status<backend::WindowError> RunningShell::set_up() {
    if (application_.window_icon) backend::set_default_window_icon(*application_.window_icon);
    // The name the desktop shows on the page's notifications.
    if (application_.settings.product_name) backend::name_application(*application_.settings.product_name);
    // Windows open in list order, and the first failure returns at once: windows opened before it
    // stay open and the asset table is not prepared.
    for (const settings::WindowSpec& spec : application_.settings.app.windows) {
        if (!spec.create) continue;
        if (auto opened = open_window(spec); !opened.ok()) return opened;
    }
    application_.asset_table.prepare();
    // The setup hook: the builder holds none.
    return Unit{};
}

// Windows whose folders, ephemeral flag and proxy all match share one context; contexts_ only
// grows here, so a context outlives the windows that used it.
Result<std::shared_ptr<backend::WebContext>, backend::WindowError> RunningShell::context_for(
    const settings::WindowSpec& spec) {
    const backend::WebContextOptions options{
        .folders = window_webview_folders(folders_, spec.data_directory),
        .ephemeral = spec.incognito ? backend::Ephemeral::Yes : backend::Ephemeral::No,
        .proxy = spec.proxy_url};
    for (const auto& existing : contexts_) {
        const auto& known = existing->options();
        if (known.folders == options.folders && known.ephemeral == options.ephemeral &&
            known.proxy == options.proxy) {
            return existing;
        }
    }
    const assets::AssetTable& table = application_.asset_table;
    // The lookup lambda holds a reference to application_.asset_table, which lives as long as the
    // shell.
    auto made = backend::WebContext::create(
        options, [&table](std::string_view path) { return table.lookup(path); });
    if (!made.ok()) return made;
    contexts_.push_back(made.value());
    return made;
}

Status<backend::WindowError> RunningShell::open_window(const settings::WindowSpec& spec) {
    // Labels are unique among open windows; a closed window's label can be reused.
    if (windows_.contains(spec.label)) {
        return Failure{backend::WindowError{.message = "a window labelled \"" + spec.label +
                                                       "\" already exists"}};
    }
    auto address = page_address(spec, application_.settings.frontend);
    if (!address.ok()) return Failure{std::move(address).error()};
    auto context = context_for(spec);
    if (!context.ok()) return Failure{std::move(context).error()};

    // A parent label that names no open window, for example one not created yet or already closed,
    // leaves the window without a parent.
    GtkWindow* parent = nullptr;
    if (spec.parent) {
        if (auto found = windows_.find(*spec.parent); found != windows_.end()) {
            parent = found->second->window();
        }
    }
    // The label is copied because spec is a reference and on_destroyed needs the label later.
    const std::string label = spec.label;
    auto window = backend::NativeWindow::open(backend::WindowRequest{
        .spec = spec,
        .address = std::move(address).value(),
        .context = std::move(context).value(),
        .icon = application_.window_icon,
        .parent = parent,
        // The page channel: the page scripts (bridge, then global scripts) and the message handler.
        .prepare = [channel = page_channel_, scripts = application_.global_scripts](
                       WebKitWebView* webview, WebKitUserContentManager* content,
                       const settings::WindowSpec& prepared) {
            // channel and scripts are captured as shared pointers, so each window's prepare step
            // keeps its own hold on them.
            backend::attach_page_channel(webview, content, prepared.label, *scripts, channel);
        },
        .on_destroyed = [this, label] { window_closed(label); },
    });
    if (!window.ok()) return Failure{std::move(window).error()};
    windows_.emplace(label, std::move(window).value());
    return Unit{};
}

void RunningShell::window_closed(const std::string& label) {
    // The native window is kept (GTK has already destroyed its widgets); it no longer counts.
    auto found = windows_.find(label);
    if (found != windows_.end()) {
        closed_windows_.push_back(std::move(found->second));
        windows_.erase(found);
    }
    // Quitting when the map empties makes closing the last window end run with exit code 0.
    if (windows_.empty()) loop_->quit(0);
}

void RunningShell::present_windows() {
    for (const auto& [label, window] : windows_) {
        // Hidden windows stay hidden; only visible ones are raised.
        if (gtk_widget_get_visible(GTK_WIDGET(window->window()))) gtk_window_present(window->window());
    }
}

}  // namespace shell::builder
