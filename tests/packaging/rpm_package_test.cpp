// The .rpm installer, built with CPack and queried with rpm.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "packaging/package_test_support.hpp"
#include "packaging/packaged_files.hpp"
#include "packaging/run_command.hpp"

namespace {

namespace fs = std::filesystem;
using qel_test::packaging::run_command;

// Queries the package file itself, with the extra options placed before its path. A nonzero exit
// is recorded as a failure, but the output is still returned.
std::string query(const fs::path& rpm, const std::vector<std::string>& options) {
    std::vector<std::string> argv{"rpm", "--query", "--package"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(rpm.string());
    const auto result = run_command(argv);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    return result.out;
}

void expect_header(const fs::path& rpm) {
    // The version macro is joined to the literal parts at compile time, giving name, version,
    // release 1 and architecture.
    EXPECT_EQ(rpm.filename(), "qel-" QEL_PROJECT_VERSION "-1.x86_64.rpm");
    // All fields come from one query, joined by '|', so a single comparison checks them together.
    EXPECT_EQ(query(rpm, {"--queryformat", "%{NAME}|%{VERSION}|%{RELEASE}|%{SUMMARY}|%{DESCRIPTION}"}),
              "qel|0.1.1|1|qel, votre agenda et todo-list|qel, votre agenda et todo-list");

    // Found by rpmbuild from the packaged binary.
    const std::string requirements = query(rpm, {"--requires"});
    for (const char* library : {"libc.so.6()(64bit)", "libstdc++.so.6()(64bit)", "libglib-2.0.so.0()(64bit)",
                                "libgdk_pixbuf-2.0.so.0()(64bit)", "libgtk-3.so.0()(64bit)",
                                "libwebkit2gtk-4.1.so.0()(64bit)"}) {
        // A substring search: each library only has to appear somewhere in the requirements
        // output.
        EXPECT_NE(requirements.find(library), std::string::npos) << library << " missing from:\n" << requirements;
    }
}

void expect_file_list(const fs::path& rpm) {
    std::set<std::string> files;
    std::istringstream listing(query(rpm, {"--list"}));
    for (std::string line; std::getline(listing, line);) {
        // rfind at position 0 is a starts-with test, so only lines under that prefix are dropped.
        if (line.rfind("/usr/lib/.build-id", 0) != 0) {  // rpmbuild's own build-id links
            files.insert(line);
        }
    }
    std::set<std::string> expected;
    for (const std::string& file : qel_test::packaging::installed_files()) {
        // installed_files() gives paths relative to the prefix, so /usr/ is added to match rpm's
        // absolute paths.
        expected.insert("/usr/" + file);
    }
    // Sets ignore order, but any extra or missing file still fails.
    EXPECT_EQ(files, expected);
}

// Building the package takes seconds, so one test builds it and checks each part of it.
TEST(RpmPackage, HoldsQelReleaseOneWithItsRequirementsAndFiles) {
    qel_test::packaging::TemporaryDirectory folder;
    const auto package = qel_test::packaging::build_package("RPM", ".rpm", folder.path());
    // Without a package file, the build log is printed and no part is checked.
    ASSERT_TRUE(package.file.has_value()) << package.log;
    {
        SCOPED_TRACE("header");
        expect_header(*package.file);
    }
    {
        SCOPED_TRACE("file list");
        expect_file_list(*package.file);
    }
}

}  // namespace
