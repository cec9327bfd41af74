#pragma once

#include <string>

namespace shell::icons {

// Why an icon could not be read from a resource file: a malformed resource file, a missing
// resource, an image that cannot be decoded.
struct IconLoadError {
    std::string reason;

    [[nodiscard]] std::string debug_text() const { return reason; }
};

}  // namespace shell::icons
