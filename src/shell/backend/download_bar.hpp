#pragma once

// The bar a download shows in its window's bar strip (window_bars.hpp): the file's name and
// progress while it runs; once done, "Ouvrir" (the file's default application) and "Afficher
// dans le dossier" (the file manager, through org.freedesktop.FileManager1, else the folder's
// default application); a failure says so. The texts come from shell/downloads/download_texts.
// Programs are started with the user's own environment (user_launch.hpp). The user may close the
// bar at any time; the download goes on without it.

#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <string>

#include "shell/support/gobject_ptr.hpp"

namespace shell::backend {

class DownloadBar {
public:
    // A bar in the strip of `webview`'s window saying `text`; nullptr when `webview` is null or
    // in no window of the shell.
    [[nodiscard]] static std::unique_ptr<DownloadBar> show(WebKitWebView* webview,
                                                           const std::string& text);

    // `fraction` of the file received, or negative when its size is not known.
    void progress(const std::string& text, double fraction);
    // The file is whole at `file`: the buttons to open it or show it in its folder.
    void finished(const std::string& text, const std::filesystem::path& file);
    void failed(const std::string& text);

    DownloadBar(const DownloadBar&) = delete;
    DownloadBar& operator=(const DownloadBar&) = delete;
    ~DownloadBar() = default;

private:
    DownloadBar() = default;
    // The widgets outlive a closed bar (they are only not shown then): updates stay harmless.
    GObjectPtr<GtkInfoBar> bar_;
    GObjectPtr<GtkLabel> label_;
    GObjectPtr<GtkProgressBar> progress_;
};

}  // namespace shell::backend
