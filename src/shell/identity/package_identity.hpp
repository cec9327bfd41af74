#pragma once

// Who the application is, as its package names it.

#include <string>

#include "shell/semver/version.hpp"

namespace shell::identity {

struct PackageIdentity {
    std::string name{};
    semver::Version version{};
    std::string authors{};  // present; may be empty
    std::string description{};
    std::string package_name{};
    friend bool operator==(const PackageIdentity&, const PackageIdentity&) = default;
};

}  // namespace shell::identity
