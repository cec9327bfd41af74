#include "e2e/harness/session_bus.hpp"

#include <chrono>
#include <thread>

namespace qel::e2e {

std::unique_ptr<SessionBus> SessionBus::start(const std::filesystem::path& folder,
                                              const std::string& x_display, std::string& error) {
    const std::filesystem::path socket = folder / "session-bus";
    const std::string address = "unix:path=" + socket.string();
    // The services the bus starts (at-spi's launcher puts the accessibility bus's socket in the
    // runtime folder, else in the home's cache) keep their files in the world's own folders.
    const std::filesystem::path runtime = folder / "session-runtime";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    Environment environment = base_environment();
    environment["HOME"] = folder.string();
    environment["XDG_RUNTIME_DIR"] = runtime.string();
    // The desktop portal, which the sandboxed web process asks for the desktop's settings, serves
    // them through its GTK back end: the one it picks for a GNOME session, drawing on the test's X
    // display.
    environment["XDG_CURRENT_DESKTOP"] = "GNOME";
    environment["DISPLAY"] = x_display;
    environment["GDK_BACKEND"] = "x11";
    ChildProcess daemon({.argv = {"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                                  "--address=" + address},
                         .environment = environment,
                         .stdout_file = folder / "session-bus.out",
                         .stderr_file = folder / "session-bus.err"});
    for (int waited = 0; waited < 1000; ++waited) {
        if (std::filesystem::exists(socket)) {
            return std::unique_ptr<SessionBus>(new SessionBus(std::move(daemon), address));
        }
        if (auto ended = daemon.wait_for_exit(std::chrono::milliseconds(10))) {
            error = "the session bus ended at start (" + ended->describe() + "): " +
                    daemon.stderr_text();
            return nullptr;
        }
    }
    error = "the session bus did not come up within 10 s: " + daemon.stderr_text();
    return nullptr;
}

}  // namespace qel::e2e
