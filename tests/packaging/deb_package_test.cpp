// The .deb installer, built with CPack and read back with dpkg-deb.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "packaging/package_test_support.hpp"
#include "packaging/packaged_files.hpp"
#include "packaging/run_command.hpp"
#include "shell/icons/icon_fixtures.hpp"

namespace {

namespace fs = std::filesystem;
using qel_test::packaging::run_command;

// Returns one control field's value from dpkg-deb with its trailing newlines removed; a failed run
// records a test failure but still returns the output, so the comparison that follows shows what
// came back.
std::string control_field(const fs::path& deb, const std::string& name) {
    const auto result = run_command({"dpkg-deb", "--field", deb.string(), name});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    std::string value = result.out;
    while (!value.empty() && value.back() == '\n') {
        value.pop_back();
    }
    return value;
}

void expect_control_data(const fs::path& deb) {
    EXPECT_EQ(deb.filename(), "qel_" QEL_PROJECT_VERSION "_amd64.deb");
    EXPECT_EQ(control_field(deb, "Package"), "qel");
    EXPECT_EQ(control_field(deb, "Version"), QEL_PROJECT_VERSION);
    EXPECT_EQ(control_field(deb, "Version"), "0.1.1");
    EXPECT_EQ(control_field(deb, "Description"), "qel, votre agenda et todo-list");
    EXPECT_EQ(control_field(deb, "Architecture"), "amd64");
    EXPECT_EQ(control_field(deb, "Maintainer"), "norvela");

    // Found by dpkg-shlibdeps from the packaged binary, with the minimum versions it needs.
    const std::string depends = control_field(deb, "Depends");
    // Only the package names and the presence of a minimum version are checked; the version
    // numbers themselves are not pinned.
    for (const char* package : {"libc6 (>=", "libstdc++6 (>=", "libglib2.0-0 (>=", "libgdk-pixbuf-2.0-0 (>=",
                                "libgtk-3-0 (>=", "libwebkit2gtk-4.1-0 (>=", "libicu72 (>="}) {
        EXPECT_NE(depends.find(package), std::string::npos) << package << " missing from: " << depends;
    }
    // The dictionaries that spell checking uses are recommended, never required.
    EXPECT_EQ(control_field(deb, "Recommends"),
              "hunspell-fr | hunspell-dictionary-fr, hunspell-en-us | hunspell-dictionary-en");
    // The hunspell packages appear only under Recommends, never in Depends.
    EXPECT_EQ(depends.find("hunspell"), std::string::npos) << depends;
}

void expect_file_list(const fs::path& deb) {
    const auto result = run_command({"dpkg-deb", "--contents", deb.string()});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    std::set<std::string> files;
    std::istringstream listing(result.out);
    for (std::string line; std::getline(listing, line);) {
        // dpkg-deb lists entries like tar, with the type letter first, so lines starting with 'd'
        // are directories; the path is what follows "./", such as "usr/bin/qel".
        if (!line.empty() && line.front() != 'd') {  // not a directory
            files.insert(line.substr(line.find("./") + 2));
        }
    }
    std::set<std::string> expected;
    for (const std::string& file : qel_test::packaging::installed_files()) {
        // installed_files() lists paths relative to the install prefix, and the package installs
        // under usr, hence the prefix.
        expected.insert("usr/" + file);
    }
    EXPECT_EQ(files, expected) << result.out;
}

// The package's binary is stripped; its resource section must survive that.
void expect_program_with_resources(const fs::path& deb) {
    qel_test::packaging::TemporaryDirectory unpacked;
    const auto extract = run_command({"dpkg-deb", "--extract", deb.string(), unpacked.path().string()});
    ASSERT_EQ(extract.exit_code, 0) << extract.err;
    const auto section = unpacked.path() / "qel_resources.bin";
    // objcopy writes the section to a file of its own; it also needs an output binary, and
    // "scratch" takes that output so the extracted program stays unchanged.
    const auto dump = run_command({"objcopy", "--dump-section", "qel_resources=" + section.string(),
                                   (unpacked.path() / "usr/bin/qel").string(), (unpacked.path() / "scratch").string()});
    ASSERT_EQ(dump.exit_code, 0) << dump.err;
    // The section must match the build's resource file byte for byte after stripping.
    EXPECT_EQ(qel_test::icons::read_file(section), qel_test::icons::read_file(QEL_RESOURCE_FILE));
}

// Building the package takes seconds, so one test builds it and checks each part of it.
TEST(DebPackage, HoldsQelWithItsControlDataDependenciesFilesAndResources) {
    qel_test::packaging::TemporaryDirectory folder;
    const auto package = qel_test::packaging::build_package("DEB", ".deb", folder.path());
    // Without a package file, nothing else can be checked; the log holds the cpack command and all
    // of its output.
    ASSERT_TRUE(package.file.has_value()) << package.log;
    {
        // Each helper's failures are labelled with the part they belong to, since all three run
        // inside this one test.
        SCOPED_TRACE("control data");
        expect_control_data(*package.file);
    }
    {
        SCOPED_TRACE("file list");
        expect_file_list(*package.file);
    }
    {
        SCOPED_TRACE("packaged program");
        expect_program_with_resources(*package.file);
    }
}

}  // namespace
