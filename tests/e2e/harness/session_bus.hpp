#pragma once

// A D-Bus session bus of the world's own, as every desktop session has one: the programs under
// test find the accessibility bus through it (the bus starts at-spi's launcher on demand), and
// GLib does not fall back to autolaunching one.

#include <filesystem>
#include <memory>
#include <string>

#include "e2e/harness/child_process.hpp"

namespace qel::e2e {

class SessionBus {
public:
    // Starts dbus-daemon with the system's session configuration, listening on a socket in
    // `folder`. Gives nullptr and the reason when it does not come up.
    static std::unique_ptr<SessionBus> start(const std::filesystem::path& folder,
                                             const std::string& x_display, std::string& error);

    // What DBUS_SESSION_BUS_ADDRESS holds for the bus: "unix:path=...".
    [[nodiscard]] const std::string& address() const { return address_; }

private:
    SessionBus(ChildProcess daemon, std::string address)
        : daemon_(std::move(daemon)), address_(std::move(address)) {}
    ChildProcess daemon_;
    std::string address_;
};

}  // namespace qel::e2e
