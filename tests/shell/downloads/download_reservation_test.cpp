/*
 * Tests how download paths are reserved and released. reserve_download_path creates the folder if
 * needed and claims the first free name by creating an empty file there. Later downloads of the
 * same name get "name (n).ext", skipping names held by files, by partial ".wkdownload" files and
 * by dangling links. release_reservation is checked to remove an empty reserved file and to leave
 * a file with content, or a link, alone. Each test works in its own Scratch folder, so no state
 * passes between tests.
 */
#include "shell/downloads/download_reservation.hpp"
#include "shell/downloads/download_name.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace shell::downloads {
namespace {

namespace fs = std::filesystem;

// A fresh folder of the test's own, removed with everything in it.
class Scratch {
public:
    Scratch() {
        // mkdtemp rewrites the six trailing X characters of the buffer in place to a unique name
        // and creates that folder, so the std::string's writable data() is passed rather than a
        // copy.
        std::string pattern = (fs::temp_directory_path() / "qel-download-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    // remove_all deletes the folder recursively, so files and links made by a test do not outlive
    // it.
    ~Scratch() { fs::remove_all(path_); }
    [[nodiscard]] const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Reads the whole file through its stream buffer; used to prove that existing files keep their
// bytes.
std::string contents(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST(DownloadReservation, CreatesTheFolderAndReservesTheNameAsAnEmptyFile) {
    const Scratch scratch;
    // Neither "home" nor the accented folder exists yet, so the reservation must create both
    // levels.
    const auto folder = scratch.path() / "home" / "Téléchargements";
    const auto reserved = reserve_download_path(folder, "agenda.ics");
    ASSERT_TRUE(reserved.ok()) << reserved.error().text;
    EXPECT_EQ(*reserved, folder / "agenda.ics");
    EXPECT_TRUE(fs::is_regular_file(*reserved));
    // Size zero shows the name is held by an empty file, which is what makes the next call pick a
    // new number.
    EXPECT_EQ(fs::file_size(*reserved), 0u);

    // Taken now: the next download of the same name gets the next number.
    const auto second = reserve_download_path(folder, "agenda.ics");
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(*second, folder / "agenda (1).ics");
}

TEST(DownloadReservation, NeverTakesANameInUseNorThePartialFilesOfOne) {
    const Scratch scratch;
    const auto& folder = scratch.path();
    std::ofstream(folder / "agenda.ics") << "the user's own agenda";
    // A partial file for "agenda (1).ics" counts as that name being in use, though "agenda
    // (1).ics" itself does not exist.
    std::ofstream(folder / "agenda (1).ics.wkdownload") << "another program's partial file";
    // A dangling link holds the name even though fs::exists reports false for it.
    fs::create_symlink(folder / "nowhere" / "target", folder / "agenda (2).ics");  // dangling

    const auto reserved = reserve_download_path(folder, "agenda.ics");
    ASSERT_TRUE(reserved.ok()) << reserved.error().text;
    // Plain, (1) and (2) are all taken by the file, the partial file and the link, so the first
    // free number is 3.
    EXPECT_EQ(*reserved, folder / "agenda (3).ics");
    EXPECT_EQ(contents(folder / "agenda.ics"), "the user's own agenda");
    EXPECT_EQ(contents(folder / "agenda (1).ics.wkdownload"), "another program's partial file");
    EXPECT_FALSE(fs::exists(folder / "agenda (1).ics"));
    EXPECT_FALSE(fs::exists(folder / "nowhere"));  // nothing was created through the link
}

TEST(DownloadReservation, TheLongestNamesAreReservedTooWithTheirNumbers) {
    const Scratch scratch;
    // The name is first made safe from 300 characters; the second pass checks that " (1)" still
    // fits while the name keeps ending in ".ics".
    const std::string longest = safe_download_name(std::string(300, 'l') + ".ics");
    for (const char* expected_tail : {"l.ics", "l (1).ics"}) {
        const auto reserved = reserve_download_path(scratch.path(), longest);
        ASSERT_TRUE(reserved.ok()) << reserved.error().text;
        EXPECT_TRUE(reserved->filename().string().ends_with(expected_tail)) << *reserved;
    }
}

TEST(DownloadReservation, AFolderThatCannotBeMadeIsAnErrorNamingIt) {
    const Scratch scratch;
    // A regular file where a folder must go makes creating "Downloads" under it fail.
    std::ofstream(scratch.path() / "file") << "not a folder";
    const auto folder = scratch.path() / "file" / "Downloads";
    const auto reserved = reserve_download_path(folder, "agenda.ics");
    ASSERT_FALSE(reserved.ok());
    EXPECT_NE(reserved.error().text.find("cannot create the folder \"" + folder.string() + "\": "),
              std::string::npos)
        << reserved.error().text;
}

TEST(DownloadReservation, ReleasingRemovesOnlyAnEmptyFileOfItsOwn) {
    const Scratch scratch;
    const auto& folder = scratch.path();
    const auto reserved = reserve_download_path(folder, "agenda.ics");
    ASSERT_TRUE(reserved.ok());
    release_reservation(*reserved);
    EXPECT_FALSE(fs::exists(*reserved));
    // Releasing a path that is already gone must not fail.
    release_reservation(*reserved);  // gone already: nothing happens

    std::ofstream(folder / "kept.ics") << "content";
    // A file with content is not an empty reservation, so it is kept.
    release_reservation(folder / "kept.ics");
    EXPECT_EQ(contents(folder / "kept.ics"), "content");

    std::ofstream(folder / "empty-target");
    // A link to an empty file is left in place, and so is its target.
    fs::create_symlink(folder / "empty-target", folder / "link.ics");
    release_reservation(folder / "link.ics");
    EXPECT_TRUE(fs::is_symlink(folder / "link.ics"));
    EXPECT_TRUE(fs::exists(folder / "empty-target"));
}

}  // namespace
}  // namespace shell::downloads
