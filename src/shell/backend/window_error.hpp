#pragma once

// Why a window could not be created.

#include <string>

namespace shell::backend {

struct WindowError {
    std::string message;

    // For people: what failed and why, e.g. `cannot create the webview data folder "/x": ...`.
    [[nodiscard]] const std::string& text() const { return message; }
    [[nodiscard]] std::string debug_text() const { return "WindowCreation(\"" + message + "\")"; }
};

}  // namespace shell::backend
