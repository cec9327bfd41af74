#pragma once

// Semantic versions as Semantic Versioning 2.0.0 defines them (https://semver.org/spec/v2.0.0.html):
// major.minor.patch, optional "-" pre-release identifiers, optional "+" build metadata.
// Precedence is deliberately not offered: nothing in the shell orders versions.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/support/result.hpp"

namespace shell::semver {

struct Version {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    // Each identifier as written: numeric ones without leading zeros, or alphanumerics and "-".
    std::vector<std::string> pre_release{};
    std::vector<std::string> build_metadata{};

    // The canonical text; parse(to_string()) gives back an equal version.
    [[nodiscard]] std::string to_string() const;

    friend bool operator==(const Version&, const Version&) = default;
};

// Why a text is not a version, and where: `position` is the byte offset of the fault in the text.
struct ParseError {
    std::string message{};
    std::size_t position = 0;
    std::string input{};

    [[nodiscard]] std::string debug_text() const;
};

[[nodiscard]] Result<Version, ParseError> parse(std::string_view text);

}  // namespace shell::semver
