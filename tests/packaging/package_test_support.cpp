/*
 * Runs cpack with the given generator on the build tree's CPackConfig.cmake, writing into folder,
 * and returns the package path together with a log of the command and its output. A failed run
 * returns no file. If several files in folder end in extension, the one kept is whichever the
 * directory iteration yields last.
 */
#include "packaging/package_test_support.hpp"

#include <vector>

namespace qel_test::packaging {

BuiltPackage build_package(const std::string& generator, const std::string& extension,
                           const std::filesystem::path& folder) {
    const std::vector<std::string> cpack{QEL_CPACK_COMMAND, "-G", generator, "--config",
                                         std::string{QEL_BINARY_DIR} + "/CPackConfig.cmake", "-B", folder.string()};
    const auto result = run_command(cpack, folder);
    BuiltPackage built{.file = std::nullopt, .log = describe(cpack) + "\n" + result.out + result.err};
    if (result.exit_code != 0) {
        return built;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == extension) {
            built.file = entry.path();
        }
    }
    return built;
}

}  // namespace qel_test::packaging
