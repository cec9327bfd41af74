#include "shell/builder/shell_builder.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "shell/backend/user_launch.hpp"
#include "shell/builder/running_shell.hpp"
#include "shell/builder/webview_install_mode.hpp"
#include "shell/channel/builtin_groups.hpp"
#include "shell/runtime/fatal.hpp"
#include "shell/runtime/sandbox_trial.hpp"

namespace shell::builder {

namespace {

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
    // first page loads. WebKit's own switch turns the sandbox off: then there is nothing to try.
    std::optional<runtime::SandboxTrial> sandbox_trial;
    if (runtime::sandbox_switched_off(std::getenv(runtime::kSandboxSwitch))) {
        std::fprintf(stderr, "%s is set: the web process runs without WebKit's sandbox; bubblewrap "
                             "is not tried\n", runtime::kSandboxSwitch);
    } else {
        sandbox_trial.emplace(runtime::SandboxTrial::start());
    }

    auto loop = backend::EventLoop::create(application.settings.identifier);
    if (!loop.ok()) {
        return Failure{BuildError{.kind = BuildError::Kind::EventLoopCreation,
                                  .detail = loop.error().debug_text()}};
    }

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
