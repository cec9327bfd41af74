#include "shell/backend/user_launch.hpp"

#include <optional>
#include <string>

namespace shell::backend {

namespace {

struct UserCacheHome {
    bool confined = false;             // confine_user_cache_to has run
    std::optional<std::string> value;  // the user's own XDG_CACHE_HOME, absent when unset
};

// Written once while the process is single-threaded, then only read on the main thread.
UserCacheHome& user_cache_home() {
    static UserCacheHome home;
    return home;
}

}  // namespace

void confine_user_cache_to(const std::filesystem::path& application_cache) {
    auto& home = user_cache_home();
    if (!home.confined) {
        const char* own = g_getenv("XDG_CACHE_HOME");
        if (own != nullptr) home.value = own;
        home.confined = true;
    }
    g_setenv("XDG_CACHE_HOME", application_cache.c_str(), TRUE);
}

GObjectPtr<GAppLaunchContext> user_launch_context(GdkDisplay* display) {
    GObjectPtr<GAppLaunchContext> context(
        G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)));
    const auto& home = user_cache_home();
    if (home.confined) {
        if (home.value) {
            g_app_launch_context_setenv(context.get(), "XDG_CACHE_HOME", home.value->c_str());
        } else {
            g_app_launch_context_unsetenv(context.get(), "XDG_CACHE_HOME");
        }
    }
    return context;
}

}  // namespace shell::backend
