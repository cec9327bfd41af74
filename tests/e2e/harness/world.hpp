#pragma once

// The end-to-end test world of one test process, made once on first use: the sandbox (private
// namespaces, hosts, trusted test CA, private /tmp), an Xvfb display, the HTTPS server and a
// D-Bus session bus; a headless weston is started the first time a test asks for the Wayland
// desktop.
// Tests use it through QEL_E2E_WORLD_OR_SKIP, which skips with the reason when it cannot be
// made (not root).

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness/certificates.hpp"
#include "e2e/harness/child_process.hpp"
#include "e2e/harness/desktop.hpp"
#include "e2e/harness/wayland_display.hpp"
#include "e2e/harness/session_bus.hpp"
#include "e2e/harness/web_server.hpp"
#include "e2e/harness/x_display.hpp"

namespace qel::e2e {

class World {
public:
    // The world, or nullptr with the reason in `why_not`. The first call must come while the
    // process is single-threaded (at the start of a test).
    static World* get(std::string& why_not);

    XDisplay& display() { return *display_; }
    // The X11 or the Wayland desktop, or nullptr with the reason in `why_not` when its server
    // cannot be started.
    Desktop* desktop(DisplayKind kind, std::string& why_not);
    // The headless weston behind the Wayland desktop, started on first use; nullptr with the
    // reason when it does not come up.
    WaylandDisplay* wayland_display(std::string& why_not);
    WebServer& server() { return *server_; }
    SessionBus& session_bus() { return *session_bus_; }
    const TestCertificates& certificates() const { return certificates_; }
    // A fresh directory inside the sandbox's /tmp.
    std::filesystem::path fresh_directory(const std::string& prefix);

    struct Impl;

private:
    World() = default;

public:
    ~World() = default;

private:
    TestCertificates certificates_;
    std::unique_ptr<XDisplay> display_;
    std::unique_ptr<WebServer> server_;
    std::unique_ptr<SessionBus> session_bus_;
    std::unique_ptr<WaylandDisplay> wayland_display_;
    std::string wayland_failure_;
    std::unique_ptr<Desktop> x_desktop_;
    std::unique_ptr<Desktop> wayland_desktop_;
};

// A user of the program: own HOME and XDG folders, the world's display. `environment()` is what
// a program started for that user gets.
struct TestUser {
    std::filesystem::path home;

    static TestUser make(World& world);
    [[nodiscard]] Environment environment(World& world) const;
    [[nodiscard]] std::filesystem::path data_home() const { return home / ".local/share"; }
    [[nodiscard]] std::filesystem::path cache_home() const { return home / ".cache"; }
};

// Starts `program` with `args` and exactly `environment` (most often `user.environment(world)`);
// its standard output and error go to files in the user's home.
ChildProcess start_program(const TestUser& user, const std::filesystem::path& program,
                           const std::vector<std::string>& args, const Environment& environment);

// Gives whether `condition` held within `limit`, trying every 50 ms.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Where screenshots and logs that a person may look at are kept (the build tree).
std::filesystem::path artefact_directory();

}  // namespace qel::e2e

#define QEL_E2E_WORLD_OR_SKIP(world_variable)                              \
    std::string qel_e2e_why_not_;                                          \
    ::qel::e2e::World* world_variable = ::qel::e2e::World::get(qel_e2e_why_not_); \
    if (world_variable == nullptr) GTEST_SKIP() << qel_e2e_why_not_
