// The remembered answers in the data folder: what a file holds is read back as it was written,
// a damaged file is set aside and never crashes or blocks the shell, and a write replaces the
// file whole or not at all.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/permissions/permission_store.hpp"

namespace shell::permissions {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Each test gets its own fresh temporary folder, so files from one test never meet another.
class PermissionStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place with a unique suffix and creates the
        // folder, so the path must first be built in a writable string.
        std::string made = (fs::temp_directory_path() / "qel-permissions-XXXXXX").string();
        ASSERT_NE(::mkdtemp(made.data()), nullptr);
        folder_ = made;
        file_ = folder_ / kPermissionFileName;
    }
    // Removes the folder with everything in it, including files the tests left behind.
    void TearDown() override { fs::remove_all(folder_); }

    // Writes the text as raw bytes, with no newline translation, so each damaged case lands on
    // disk exactly as written.
    void write_file(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Lists the file names in the folder, sorted so they can be compared to a fixed list.
    std::vector<std::string> folder_entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
    fs::path file_;
};

const PermissionKey kNotifications{.origin = "https://norvela.com", .kind = PermissionKind::Notifications, .site = ""};
const PermissionKey kLocation{.origin = "https://norvela.com", .kind = PermissionKind::Geolocation, .site = ""};
const PermissionKey kOtherNotifications{.origin = "https://other.test:8443",
                                        .kind = PermissionKind::Notifications, .site = ""};
const PermissionKey kStorage{.origin = "https://norvela.com", .kind = PermissionKind::StorageAccess,
                             .site = "calendar.test"};

TEST_F(PermissionStoreTest, AMissingFileIsAnEmptyStoreAndNothingIsCreatedByReading) {
    auto loaded = PermissionStore::load(file_);
    EXPECT_EQ(loaded.warning, std::nullopt);
    EXPECT_EQ(loaded.store.decision(kNotifications), std::nullopt);
    EXPECT_TRUE(folder_entries().empty());
}

TEST_F(PermissionStoreTest, AnswersAreReadBackAsTheyWereGivenRefusalsAsRefusals) {
    {
        auto store = PermissionStore::load(file_).store;
        ASSERT_EQ(store.remember(kNotifications, Decision::Allowed), std::nullopt);
        ASSERT_EQ(store.remember(kLocation, Decision::Refused), std::nullopt);
        ASSERT_EQ(store.remember(kOtherNotifications, Decision::Refused), std::nullopt);
        ASSERT_EQ(store.remember(kStorage, Decision::Allowed), std::nullopt);
    }
    auto loaded = PermissionStore::load(file_);
    ASSERT_EQ(loaded.warning, std::nullopt);
    const PermissionStore& store = loaded.store;
    EXPECT_EQ(store.decision(kNotifications), Decision::Allowed);
    // A refusal is read back as a stored refusal, not as an unasked question.
    EXPECT_EQ(store.decision(kLocation), Decision::Refused);
    EXPECT_EQ(store.decision(kOtherNotifications), Decision::Refused);
    EXPECT_EQ(store.decision(kStorage), Decision::Allowed);
    // An answer is its origin's, its kind's and (storage access) its site's alone.
    EXPECT_EQ(store.decision({.origin = "http://norvela.com", .kind = PermissionKind::Notifications, .site = ""}),
              std::nullopt);
    // A key matches only with the same origin, kind and site; the http origin, another kind and
    // another site all find nothing.
    EXPECT_EQ(store.decision({.origin = "https://norvela.com", .kind = PermissionKind::ClipboardRead, .site = ""}),
              std::nullopt);
    EXPECT_EQ(store.decision({.origin = "https://norvela.com", .kind = PermissionKind::StorageAccess,
                              .site = "tracker.test"}),
              std::nullopt);
    // origins lists, for one kind and decision, the origins holding that answer; each list here
    // has one entry.
    EXPECT_THAT(store.origins(PermissionKind::Notifications, Decision::Allowed),
                ElementsAre("https://norvela.com"));
    EXPECT_THAT(store.origins(PermissionKind::Notifications, Decision::Refused),
                ElementsAre("https://other.test:8443"));
}

TEST_F(PermissionStoreTest, ALaterAnswerReplacesTheEarlierOne) {
    auto store = PermissionStore::load(file_).store;
    ASSERT_EQ(store.remember(kNotifications, Decision::Allowed), std::nullopt);
    // A second answer for the same key overwrites the first on disk as well as in memory, as the
    // reload shows.
    ASSERT_EQ(store.remember(kNotifications, Decision::Refused), std::nullopt);
    EXPECT_EQ(PermissionStore::load(file_).store.decision(kNotifications), Decision::Refused);
}

struct DamagedCase {
    const char* name;
    const char* text;
};

class DamagedFileTest : public PermissionStoreTest, public ::testing::WithParamInterface<DamagedCase> {};

// Every damaged case must end the same way: one warning, an empty store, the file moved aside and
// a next write that works.
TEST_P(DamagedFileTest, IsSetAsideWithOneLineAndTheStoreStartsEmpty) {
    const std::string text = GetParam().text;
    write_file(text);
    auto loaded = PermissionStore::load(file_);
    ASSERT_TRUE(loaded.warning);
    // The warning quotes the damaged path and the name it was moved to, which is the same path
    // with .damaged added.
    EXPECT_THAT(*loaded.warning, HasSubstr(file_.string() + "\" is damaged"));
    EXPECT_THAT(*loaded.warning, HasSubstr("set aside as \"" + file_.string() + ".damaged\""));
    EXPECT_EQ(loaded.warning->find('\n'), std::string::npos);
    EXPECT_EQ(loaded.store.decision(kNotifications), std::nullopt);
    // Kept whole for whoever wants to look at it, out of the way of the next write.
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_EQ(read(file_.string() + ".damaged"), text);
    // After the damaged file is set aside, the store writes a fresh file in the usual place, and a
    // reload finds the new answer there.
    ASSERT_EQ(loaded.store.remember(kLocation, Decision::Allowed), std::nullopt);
    EXPECT_EQ(PermissionStore::load(file_).store.decision(kLocation), Decision::Allowed);
}

// Every case holds an allowed notification for https://norvela.com somewhere: none of it counts.
INSTANTIATE_TEST_SUITE_P(
    PermissionStore, DamagedFileTest,
    ::testing::Values(
        DamagedCase{"Empty", ""},
        DamagedCase{"CutShort", R"({"version":1,"permissions":[{"origin":"https://norvela.com","kind":"notifi)"},
        DamagedCase{"NotUtf8", "{\"version\":1,\"permissions\":[{\"origin\":\"https://norvela.com\xff\"}]}"},
        DamagedCase{"AList", R"([{"origin":"https://norvela.com","kind":"notifications","decision":"allowed"}])"},
        DamagedCase{"OtherVersion", R"({"version":2,"permissions":[{"origin":"https://norvela.com","kind":"notifications","decision":"allowed"}]})"},
        DamagedCase{"PermissionsNotAList", R"({"version":1,"permissions":{"origin":"https://norvela.com"}})"},
        DamagedCase{"OriginWithAPath", R"({"version":1,"permissions":[{"origin":"https://norvela.com","kind":"notifications","decision":"allowed"},{"origin":"https://norvela.com/app","kind":"geolocation","decision":"allowed"}]})"},
        DamagedCase{"OpaqueOrigin", R"({"version":1,"permissions":[{"origin":"https://norvela.com","kind":"notifications","decision":"allowed"},{"origin":"null","kind":"geolocation","decision":"allowed"}]})"},
        DamagedCase{"UnknownKind", R"({"version":1,"permissions":[{"origin":"https://norvela.com","kind":"notifications","decision":"allowed"},{"origin":"https://norvela.com","kind":"teleport","decision":"allowed"}]})"},
        DamagedCase{"DecisionNotAWord", R"({"version":1,"permissions":[{"origin":"https://norvela.com","kind":"notifications","decision":"allowed"},{"origin":"https://norvela.com","kind":"geolocation","decision":true}]})"},
        DamagedCase{"SiteNotText", R"({"version":1,"permissions":[{"origin":"https://norvela.com","kind":"notifications","decision":"allowed"},{"origin":"https://norvela.com","kind":"storage-access","site":7,"decision":"allowed"}]})"}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(PermissionStoreTest, AWriteReplacesTheFileWholeThroughARenameAndLeavesNoTemporaryFile) {
    auto store = PermissionStore::load(file_).store;
    ASSERT_EQ(store.remember(kNotifications, Decision::Allowed), std::nullopt);
    // The first write creates the file; its bytes are kept to compare against after the second
    // write.
    const std::string before = read(file_);
    // A second name of the old file: written in place, it would change too.
    const fs::path old_name = folder_ / "old";
    // A hard link shares the file's inode, so old keeps the earlier bytes only if the write makes
    // a new file and renames it over the name.
    fs::create_hard_link(file_, old_name);
    ASSERT_EQ(store.remember(kLocation, Decision::Refused), std::nullopt);
    EXPECT_EQ(read(old_name), before);
    EXPECT_NE(read(file_), before);
    // Only the link and the answers file remain, so no temporary file was left behind.
    EXPECT_THAT(folder_entries(), ElementsAre("old", kPermissionFileName));
    struct stat info {};
    ASSERT_EQ(::stat(file_.c_str(), &info), 0);
    // Only the permission bits are compared: the file must be readable and writable by its owner
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PermissionStoreTest, AFailedWriteSaysSoAndKeepsTheAnswerForTheRun) {
    auto store = PermissionStore::load(file_).store;
    ASSERT_EQ(store.remember(kNotifications, Decision::Allowed), std::nullopt);
    // The data folder is gone and a file stands in its place: no temporary file can be made.
    fs::remove_all(folder_);
    // Opening an ofstream on the folder's path makes a regular file there.
    std::ofstream(folder_) << "not a folder";
    const auto line = store.remember(kLocation, Decision::Refused);
    // remember returns a line to log instead of failing, and the answer still holds in memory.
    ASSERT_TRUE(line);
    EXPECT_THAT(*line, HasSubstr("cannot write \"" + file_.string() + "\""));
    EXPECT_EQ(store.decision(kLocation), Decision::Refused);
    // Puts a folder back at that path so TearDown finds the fixture as it was made.
    fs::remove(folder_);
    fs::create_directory(folder_);
}

TEST_F(PermissionStoreTest, AStoreWithoutAFileKeepsAnswersForTheRunOnly) {
    auto store = PermissionStore::in_memory();
    // An in-memory store has no file, so remember has nothing to write and returns no line.
    EXPECT_EQ(store.remember(kNotifications, Decision::Allowed), std::nullopt);
    EXPECT_EQ(store.decision(kNotifications), Decision::Allowed);
    // Nothing was written into the temporary folder.
    EXPECT_TRUE(folder_entries().empty());
}

}  // namespace
}  // namespace shell::permissions
