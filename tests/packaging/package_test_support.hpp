#pragma once

// Builds one installer of the build tree with CPack, into a folder of its own.

#include <filesystem>
#include <optional>
#include <string>

#include "packaging/run_command.hpp"

namespace qel_test::packaging {

struct BuiltPackage {
    std::optional<std::filesystem::path> file;  // absent when CPack failed
    std::string log;
};

// Runs `cpack -G <generator>` on the build's CPack configuration, writing into `folder`, and
// finds the one package file ending in `extension` there.
BuiltPackage build_package(const std::string& generator, const std::string& extension,
                           const std::filesystem::path& folder);

}  // namespace qel_test::packaging
