#pragma once

// An error reported by the operating system, kept as its errno value.

#include <string>
#include <string_view>

namespace shell::runtime {

struct SystemError {
    int code = 0;

    // The error of the calling thread's errno.
    [[nodiscard]] static SystemError last();

    // A short name for the kind of failure ("WouldBlock", "PermissionDenied", ...).
    [[nodiscard]] std::string_view kind() const;
    // The system's message text for the code ("Resource temporarily unavailable").
    [[nodiscard]] std::string message() const;
    // `Os { code: 11, kind: WouldBlock, message: "Resource temporarily unavailable" }`
    [[nodiscard]] std::string debug_text() const;
    // `Resource temporarily unavailable (os error 11)`, for texts meant for people.
    [[nodiscard]] std::string text() const;

    friend bool operator==(const SystemError&, const SystemError&) = default;
};

}  // namespace shell::runtime
