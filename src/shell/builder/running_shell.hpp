#pragma once

// The shell once built: the application record, the event loop and the open windows. Its ready
// handler creates the windows of the window list.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/backend/event_loop.hpp"
#include "shell/backend/native_window.hpp"
#include "shell/backend/page_channel.hpp"
#include "shell/backend/web_context.hpp"
#include "shell/backend/window_error.hpp"
#include "shell/builder/application.hpp"

namespace shell::builder {

// The application's per-user data and cache folders for its webviews (the identifier below the
// user's XDG data and cache folders, unless the settings override them).
[[nodiscard]] backend::WebviewFolders application_webview_folders(
    const settings::ShellSettings& settings);

class RunningShell {
public:
    // `folders`: application_webview_folders(), read before the process's environment changed.
    RunningShell(Application application, std::unique_ptr<backend::EventLoop> loop,
                 backend::WebviewFolders folders);

    // Runs the loop; gives its exit code, or absent when setting the application up failed (its
    // report already written).
    std::optional<int> run();

    [[nodiscard]] Application& application() { return application_; }

private:
    // At the ready signal: every window whose create flag is set, in list order; then the asset
    // table's prepare; then the setup hook (the builder holds none).
    Status<backend::WindowError> set_up();
    Status<backend::WindowError> open_window(const settings::WindowSpec& spec);
    Result<std::shared_ptr<backend::WebContext>, backend::WindowError> context_for(
        const settings::WindowSpec& spec);
    void window_closed(const std::string& label);
    // Another launch asked for the application: its shown windows come to the front.
    void present_windows();

    Application application_;
    std::unique_ptr<backend::EventLoop> loop_;
    backend::WebviewFolders folders_;
    std::vector<std::shared_ptr<backend::WebContext>> contexts_;
    std::map<std::string, std::unique_ptr<backend::NativeWindow>> windows_;
    std::vector<std::unique_ptr<backend::NativeWindow>> closed_windows_;
    std::shared_ptr<const backend::PageChannelSetup> page_channel_;
    bool setup_failed_ = false;
};

}  // namespace shell::builder
