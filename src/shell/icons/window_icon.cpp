#include "shell/icons/window_icon.hpp"

#include <glib.h>

#include "shell/icons/embedded_resources.hpp"
#include "shell/icons/icon_loader.hpp"
#include "shell/icons/large_icon_size.hpp"

namespace shell::icons {
namespace {

// The loader's warning goes to the shell's log, which is GLib's at debug level in the "qel-shell"
// domain: GLib records such messages only when G_MESSAGES_DEBUG names the domain, which this
// program never sets, so by default the warning reaches no output.
void log_failure(const IconLoadError& error) {
    g_log("qel-shell", G_LOG_LEVEL_DEBUG, "%s%s",
          "failed to load the default window icon from the application icon resource: ",
          error.debug_text().c_str());
}

}  // namespace

std::optional<Image> load_default_window_icon() {
    const auto resources = embedded_resource_file();
    if (!resources) {
        log_failure(IconLoadError{.reason = "the program has no resources"});
        return std::nullopt;
    }
    auto icon = load_icon_from_resources(*resources, application_icon_group,
                                         window_icon_size(platform_large_icon_size()));
    if (!icon) {
        log_failure(icon.error());
        return std::nullopt;
    }
    return std::move(icon).value();
}

}  // namespace shell::icons
