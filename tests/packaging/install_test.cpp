// `cmake --install` of the build into a fresh prefix: the program, its desktop entry and its icons.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "packaging/packaged_files.hpp"
#include "packaging/png_header.hpp"
#include "packaging/run_command.hpp"

namespace {

namespace fs = std::filesystem;
using qel_test::packaging::run_command;

class Installation : public testing::Test {
protected:
    // The install runs once for the whole suite into a fresh prefix, kept behind a static pointer
    // until teardown; its outcome and output are stored for every test to use.
    static void SetUpTestSuite() {
        prefix_ = new qel_test::packaging::TemporaryDirectory;
        const std::vector<std::string> install{QEL_CMAKE_COMMAND, "--install", QEL_BINARY_DIR, "--prefix",
                                               prefix_->path().string()};
        const auto result = run_command(install);
        install_ok_ = result.exit_code == 0;
        install_output_ = result.out + result.err;
    }
    static void TearDownTestSuite() {
        // Deleting the directory object ends the suite's hold on the prefix, and the pointer is
        // reset so it is not used again.
        delete prefix_;
        prefix_ = nullptr;
    }
    // Each test fails on its own with the install output when the install failed, rather than
    // checking a half-filled prefix.
    void SetUp() override { ASSERT_TRUE(install_ok_) << install_output_; }

    static fs::path installed(const std::string& relative) { return prefix_->path() / relative; }

    static inline qel_test::packaging::TemporaryDirectory* prefix_ = nullptr;
    static inline bool install_ok_ = false;
    static inline std::string install_output_;
};

// Reads key=value lines into a map, with later duplicates overwriting earlier ones. The '=' test
// comes first, so an empty line never reaches front(), and group headers without '=' are skipped.
// Localised keys such as Name[fr] stay separate from Name.
std::map<std::string, std::string> desktop_entry_keys(const fs::path& file) {
    std::map<std::string, std::string> keys;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const auto equals = line.find('=');
        if (equals != std::string::npos && line.front() != '#') {
            keys[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return keys;
}

TEST_F(Installation, PutsExactlyTheProgramTheDesktopEntryAndTheIcons) {
    std::set<std::string> found;
    // Every file, but no directory, found under the prefix is collected by its relative path, so
    // the installed set must match exactly, with nothing extra and nothing missing.
    for (const auto& entry : fs::recursive_directory_iterator(prefix_->path())) {
        if (!entry.is_directory()) {
            found.insert(fs::relative(entry.path(), prefix_->path()).string());
        }
    }
    const auto files = qel_test::packaging::installed_files();
    EXPECT_EQ(found, std::set<std::string>(files.begin(), files.end()));
    const auto permissions = fs::status(installed("bin/qel")).permissions();
    // The others-execute bit must be set on the installed program.
    EXPECT_NE(permissions & fs::perms::others_exec, fs::perms::none) << "bin/qel is not executable";
}

TEST_F(Installation, PutsTheIconAtEveryHicolorSizeItHas) {
    for (const auto& icon : qel_test::packaging::installed_icons) {
        SCOPED_TRACE(icon.path);
        // A pixel size of 0 marks the scalable entry, which is checked only for "<svg" within its
        // first 256 bytes.
        if (icon.pixels == 0) {
            std::ifstream svg(installed(icon.path));
            std::string head(256, '\0');
            svg.read(head.data(), static_cast<std::streamsize>(head.size()));
            EXPECT_NE(head.find("<svg"), std::string::npos);
            continue;
        }
        const auto header = qel_test::packaging::png_header(installed(icon.path));
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(header->width, icon.pixels);
        EXPECT_EQ(header->height, icon.pixels);
    }
}

TEST_F(Installation, TheDesktopEntryIsValid) {
    const auto result = run_command({"desktop-file-validate", installed(qel_test::packaging::desktop_entry_path)});
    EXPECT_EQ(result.exit_code, 0);
    // Empty output is required as well as exit code 0, so any message from the validator fails the
    // test.
    EXPECT_EQ(result.out + result.err, "") << "desktop-file-validate reports problems";
}

TEST_F(Installation, TheDesktopEntryStartsQelUnderItsIdentifier) {
    // The map is not const, so operator[] on a missing key inserts an empty value, and that key
    // then compares as "".
    auto keys = desktop_entry_keys(installed(qel_test::packaging::desktop_entry_path));
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Name"], "qel");
    EXPECT_EQ(keys["Comment"], "qel, votre agenda et todo-list");
    // The identifier names the desktop entry, the icon and the window's class alike, which is how
    // a desktop matches the running window to its entry.
    EXPECT_EQ(keys["Icon"], "com.norvela.desktop");
    EXPECT_EQ(keys["StartupWMClass"], "com.norvela.desktop");
    // The launcher hands each launch a startup-notification id, with which a second launch has
    // the running window raised.
    EXPECT_EQ(keys["StartupNotify"], "true");
    EXPECT_EQ(keys["Exec"], "qel");
    // The Exec value must name a program that was installed under bin.
    EXPECT_TRUE(fs::exists(installed("bin/" + keys["Exec"])));
}

}  // namespace
