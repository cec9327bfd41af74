#pragma once

// The desktop portal's Settings interface, played by the test on the world's session bus: it owns
// the portal's name (taken before anything has the bus start the real portal), answers the
// appearance's colour scheme (and, for WebKit's processes, every other namespace empty) and
// changes it while the program under test runs, as a desktop's settings panel would.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qel::e2e {

class SettingsPortal {
public:
    // Owns org.freedesktop.portal.Desktop on the bus at `bus_address`. `version` is the
    // interface's: 1 has Read only (Debian 12's portal), 2 also ReadOne. Gives nullptr and the
    // reason when the name cannot be had.
    static std::unique_ptr<SettingsPortal> start(const std::string& bus_address, std::uint32_t version,
                                                 std::uint32_t color_scheme, std::string& error);
    ~SettingsPortal();
    SettingsPortal(const SettingsPortal&) = delete;
    SettingsPortal& operator=(const SettingsPortal&) = delete;

    // Changes the colour scheme and emits SettingChanged.
    void set_color_scheme(std::uint32_t value);

    struct Call {
        std::string method;  // "Read", "ReadOne", "ReadAll"
        pid_t pid = 0;       // of the caller
    };
    // Every Settings call so far, oldest first.
    std::vector<Call> calls();

    struct Impl;

private:
    explicit SettingsPortal(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace qel::e2e
