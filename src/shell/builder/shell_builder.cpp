#include "shell/builder/shell_builder.hpp"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "shell/backend/desktop_color_scheme.hpp"
#include "shell/backend/user_launch.hpp"
#include "shell/builder/running_shell.hpp"
#include "shell/builder/webview_install_mode.hpp"
#include "shell/channel/builtin_groups.hpp"
#include "shell/runtime/fatal.hpp"
#include "shell/runtime/folder_lock.hpp"
#include "shell/runtime/sandbox_trial.hpp"

namespace shell::builder {

namespace {

// One process at a time on the data folder, whichever session bus it is on (one user may have
// two): a second one, which could not reach the first over its bus, says so and ends with 0
// before it starts anything. A folder that cannot be locked (or made: the set-up then reports
// that) is used without the lock.
void hold_data_folder(const std::filesystem::path& folder, const std::string& product) {
    auto lock = runtime::FolderLock::take(folder);
    if (lock.ok()) {
        // Held until the process ends.
        static const runtime::FolderLock* const held = new runtime::FolderLock(std::move(lock).value());
        (void)held;
        return;
    }
    if (lock.error().kind == runtime::FolderLockError::Kind::HeldElsewhere) {
        std::fprintf(stderr, "%s is already running: its data folder \"%s\" is in use\n",
                     product.c_str(), folder.c_str());
        std::fflush(stdout);
        std::exit(0);
    }
}

// The theme the windows leave GTK with: each one that names a theme sets it for the whole program
// when it opens, in list order.
std::optional<settings::Theme> windows_theme(const std::vector<settings::WindowSpec>& windows) {
    std::optional<settings::Theme> theme;
    for (const settings::WindowSpec& spec : windows) {
        if (spec.create && spec.theme) theme = spec.theme;
    }
    return theme;
}

// `"text"` with its quotes and backslashes escaped, as the other build errors' details are.
std::string debug_quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

}  // namespace

ShellBuilder::ShellBuilder() : invoke_key_(channel::InvokeKey::draw()) {
    // From the start on, a standard error (or any pipe) whose reader went away must not end the
    // process: a write to it fails with EPIPE instead, which the shell's writes ignore. (GTK's
    // initialisation ignores SIGPIPE too, but reports can come before it.)
    std::signal(SIGPIPE, SIG_IGN);
}

Status<BuildError> ShellBuilder::run(context::LaunchContext&& context) && {
    // The launch context taken apart into the shell's own record.
    Application application{
        .settings = std::move(context.settings),
        .identity = std::move(context.identity),
        .window_icon = std::move(context.window_icon),
        .app_icon_bytes = std::move(context.app_icon_bytes),
        .asset_table = std::move(context.asset_table),
        .access_gate = std::make_shared<GuardedAccessGate>(std::move(context.access_gate)),
        .isolation_pattern =
            std::make_shared<const context::IsolationPattern>(context.isolation_pattern),
        .global_scripts = std::make_shared<const std::optional<std::vector<std::string>>>(
            std::move(context.global_scripts)),
        .invoke_key = invoke_key_,
        .command_groups = nullptr,  // registered below
    };

    apply_webview_install_mode(application.settings.packaging.windows.webview_install_mode);

    // The folders come from the environment as the user set it; then the web process's share of
    // the user's caches becomes the application's cache folder, before GTK reads the variable.
    auto folders = application_webview_folders(application.settings);
    if (folders.cache) backend::confine_user_cache_to(*folders.cache);

    // The trial of WebKit's sandbox runs while the display opens, and is collected before the
    // first page loads. WebKit's own switch turns the sandbox off, and inside Flatpak or a Snap
    // WebKit makes no bubblewrap sandbox: then there is nothing to try.
    std::optional<runtime::SandboxTrial> sandbox_trial;
    if (runtime::sandbox_switched_off(std::getenv(runtime::kSandboxSwitch))) {
        std::fprintf(stderr, "%s is set: the web process runs without WebKit's sandbox; bubblewrap "
                             "is not tried\n", runtime::kSandboxSwitch);
    } else if (runtime::webkit_uses_bubblewrap(::access("/.flatpak-info", F_OK) == 0,
                                               std::getenv("SNAP"), std::getenv("SNAP_NAME"),
                                               std::getenv("SNAP_REVISION"))) {
        sandbox_trial.emplace(runtime::SandboxTrial::start());
    }

    auto loop = backend::EventLoop::create(application.settings.identifier);
    if (!loop.ok()) {
        return Failure{BuildError{.kind = BuildError::Kind::EventLoopCreation,
                                  .detail = loop.error().debug_text()}};
    }
    // One instance per user: a second launch hands over to the running one and ends.
    if (loop.value()->register_application() == backend::EventLoop::Registration::OtherInstance) {
        std::fflush(stdout);
        std::exit(0);
    }
    if (folders.data) {
        hold_data_folder(*folders.data,
                         application.settings.product_name.value_or(application.settings.identifier));
    }
    // Asked now, before any window exists, so that a dark desktop's answer is in before the page
    // is drawn; nothing waits for it. Followed until the process ends.
    static const backend::DesktopColorScheme* const color_scheme =
        backend::DesktopColorScheme::follow(loop.value()->session_bus(),
                                            windows_theme(application.settings.app.windows))
            .release();
    (void)color_scheme;

    // Command groups: "path", "event", "window", "webview", "app", "resources", "image", "menu",
    // each initialised with its entry of the plugin settings (or null), then the data-channel
    // group, then the initialisation pass once more over all of them.
    auto groups = std::make_shared<channel::CommandRegistry>();
    if (auto registered =
            channel::register_builtin_groups(*groups, application.settings.plugin_settings);
        !registered.ok()) {
        return Failure{BuildError{.kind = BuildError::Kind::PluginInitialization,
                                  .detail = registered.error().debug_text()}};
    }
    application.command_groups = std::move(groups);
    // No application menu: the builder holds none.

    if (sandbox_trial) {
        if (auto failure = sandbox_trial->wait()) {
            return Failure{BuildError{.kind = BuildError::Kind::WebProcessSandbox,
                                      .detail = debug_quoted(*failure)}};
        }
    }

    // The shell lives until the process ends (it is never destroyed); the process ends from here.
    static RunningShell* const shell =
        new RunningShell(std::move(application), std::move(loop).value(), std::move(folders));
    const std::optional<int> exit_code = shell->run();
    if (!exit_code) throw runtime::FatalError{};
    std::fflush(stdout);
    std::exit(*exit_code);
}

}  // namespace shell::builder
