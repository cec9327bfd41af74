#pragma once

// The desktop's notification service (org.freedesktop.Notifications), played by the tests on the
// world's session bus: it owns the name before the program under test starts, answers on a
// thread of its own with its own GLib main context (WebKit asks its capabilities once, with a
// 20 ms limit, on its main thread), records each Notify and can send ActionInvoked as a desktop
// does when the user clicks a notification.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qel::e2e {

struct ShownNotification {
    std::uint32_t id = 0;
    std::string app_name;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;
    std::map<std::string, std::string> hints;  // string hints as they are, others printed
};

class NotificationService {
public:
    // Owns the name on the bus at `bus_address`; nullptr with the reason in `error`.
    static std::unique_ptr<NotificationService> start(const std::string& bus_address, std::string& error);
    ~NotificationService();
    NotificationService(const NotificationService&) = delete;
    NotificationService& operator=(const NotificationService&) = delete;

    // Waits up to `limit` for the `count`-th Notify.
    std::optional<ShownNotification> wait_for_notification(std::size_t count, std::chrono::milliseconds limit);
    // How many times GetCapabilities was called.
    int capability_requests();
    // The desktop's answer to a click on the notification: ActionInvoked(id, "default").
    bool invoke_default_action(std::uint32_t id, std::string& error);

    struct Impl;

private:
    explicit NotificationService(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace qel::e2e
