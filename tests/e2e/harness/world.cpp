/*
 * Builds the one test world of the process in World::get: checks for root, enters the sandbox,
 * makes and trusts test certificates, then starts Xvfb, the HTTPS server and the session bus. Each
 * later step uses what an earlier one made: the server gets the certificates, the bus gets the
 * display's name. A failure stores its reason in a static string that every later call returns, so
 * the work runs only once. The Wayland display and the two desktops are made on first request and
 * kept in the World. TestUser and start_program give each test a home, an environment and output
 * files under the scratch folder.
 */
#include "e2e/harness/world.hpp"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "e2e/harness/sandbox.hpp"

namespace qel::e2e {

// The lambda runs once, on the first call. It returns nullptr at the first failing step, and
// `made` then destroys the partly built World with whatever it already holds.
World* World::get(std::string& why_not) {
    static std::string failure;
    static World* world = [] () -> World* {
        if (::geteuid() != 0) {
            failure = "the end-to-end tests need root (private mount and network namespaces)";
            return nullptr;
        }
        std::unique_ptr<World> made(new World());
        if (auto error = enter_sandbox()) {
            failure = "cannot make the sandbox: " + *error;
            return nullptr;
        }
        // Made for this run inside the private scratch folder: nothing of it outlives the test.
        const auto certificates = sandbox_folder() / "certificates";
        std::filesystem::create_directories(certificates);
        if (auto error = make_test_certificates(certificates, made->certificates_)) {
            failure = *error;
            return nullptr;
        }
        if (auto error = trust_test_ca(made->certificates_.ca_certificate)) {
            failure = "cannot trust the test CA: " + *error;
            return nullptr;
        }
        std::string error;
        // Display number 1 gives the name ":1"; Xvfb's logs go into the scratch folder.
        made->display_ = XDisplay::start(1, kScratchFolder, error);
        if (!made->display_) {
            failure = error;
            return nullptr;
        }
        made->server_ = WebServer::start(made->certificates_.server_certificate,
                                         made->certificates_.server_key, error);
        if (!made->server_) {
            failure = error;
            return nullptr;
        }
        // Started last because the bus needs the display's name.
        made->session_bus_ = SessionBus::start(sandbox_folder(), made->display_->name(), error);
        if (!made->session_bus_) {
            failure = error;
            return nullptr;
        }
        // From here the static pointer owns the World; only the atexit handler below deletes it.
        return made.release();
    }();
    // Xvfb and the server thread end with the test process.
    static const bool teardown_registered = world != nullptr && std::atexit([] {
        delete world;
    }) == 0;
    (void)teardown_registered;
    // On success `why_not` is left as the caller had it.
    if (world == nullptr) why_not = failure;
    return world;
}

WaylandDisplay* World::wayland_display(std::string& why_not) {
    // A stored failure means weston is not tried again: each later call gets the same reason.
    if (!wayland_display_ && wayland_failure_.empty()) {
        std::string error;
        wayland_display_ = WaylandDisplay::start(std::filesystem::path(kScratchFolder) / "weston", error);
        if (!wayland_display_) wayland_failure_ = "cannot start weston: " + error;
    }
    if (!wayland_display_) why_not = wayland_failure_;
    return wayland_display_.get();
}

// The X11 branch never fails, because a World always has its display; only the Wayland branch sets
// `why_not`.
Desktop* World::desktop(DisplayKind kind, std::string& why_not) {
    if (kind == DisplayKind::X11) {
        if (!x_desktop_) x_desktop_ = make_x_desktop(*display_);
        return x_desktop_.get();
    }
    if (!wayland_desktop_) {
        WaylandDisplay* compositor = wayland_display(why_not);
        if (compositor == nullptr) return nullptr;
        wayland_desktop_ = make_wayland_desktop(*compositor);
    }
    return wayland_desktop_.get();
}

std::filesystem::path World::fresh_directory(const std::string& prefix) {
    // mkdtemp replaces the six X's in place, so prefix "user" gives a folder named "user-"
    // followed by six random characters.
    std::string dir_template = std::string(kScratchFolder) + "/" + prefix + "-XXXXXX";
    // An empty path tells the caller that the folder could not be made.
    if (::mkdtemp(dir_template.data()) == nullptr) return {};
    return dir_template;
}

TestUser TestUser::make(World& world) {
    TestUser user{.home = world.fresh_directory("user")};
    std::filesystem::create_directories(user.home / ".config");
    std::filesystem::create_directories(user.home / "runtime");
    ::chmod((user.home / "runtime").c_str(), 0700);
    return user;
}

Environment TestUser::environment(World& world) const {
    // The keys set below replace those of the base environment.
    Environment out = base_environment();
    out["HOME"] = home;
    out["DISPLAY"] = world.display().name();
    out["DBUS_SESSION_BUS_ADDRESS"] = world.session_bus().address();
    out["XDG_RUNTIME_DIR"] = home / "runtime";
    out["XDG_CONFIG_HOME"] = home / ".config";
    out["XDG_DATA_HOME"] = data_home();
    out["XDG_CACHE_HOME"] = cache_home();
    return out;
}

ChildProcess start_program(const TestUser& user, const std::filesystem::path& program,
                           const std::vector<std::string>& args, const Environment& environment) {
    // The atomic count gives each start its own file stem across threads: the third start of
    // /usr/bin/qel writes qel-3.out and qel-3.err in the home.
    static std::atomic<int> runs{0};
    const int run = ++runs;
    // argv[0] is the program's full path as given.
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string stem = program.filename().string() + "-" + std::to_string(run);
    return ChildProcess({.argv = argv,
                         .environment = environment,
                         .stdout_file = user.home / (stem + ".out"),
                         .stderr_file = user.home / (stem + ".err")});
}

std::filesystem::path artefact_directory() {
    // QEL_BINARY_DIR comes from the build; create_directories does nothing when the folder already
    // exists.
    std::filesystem::path dir = std::filesystem::path(QEL_BINARY_DIR) / "e2e-artefacts";
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace qel::e2e
