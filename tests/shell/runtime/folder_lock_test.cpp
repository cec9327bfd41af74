/*
 * Checks FolderLock::take. It makes missing folders with mode 0700, holds the lock for as long as
 * the FolderLock that owns it lives, does not pass it to programs started meanwhile, and fails
 * with kind Unavailable and the system error when the folder cannot be made. Each test works in
 * its own folder made by mkdtemp and removed in TearDown.
 */
#include "shell/runtime/folder_lock.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>

// posix_spawn takes the environment as an argument, so the process's own is declared here to pass
// on.
extern char** environ;

namespace shell::runtime {
namespace {

namespace fs = std::filesystem;
using Kind = FolderLockError::Kind;

class FolderLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the six X's in place, hence the writable buffer from data().
        std::string dir = (fs::temp_directory_path() / "qel-folder-lock-XXXXXX").string();
        ASSERT_NE(::mkdtemp(dir.data()), nullptr);
        root_ = dir;
    }
    void TearDown() override { fs::remove_all(root_); }

    // Gives nullopt when the lock was taken and the error's kind otherwise, so each expectation is
    // one comparison.
    static std::optional<Kind> refusal(const Result<FolderLock, FolderLockError>& taken) {
        if (taken.ok()) return std::nullopt;
        return taken.error().kind;
    }

    fs::path root_;
};

TEST_F(FolderLockTest, MakesTheMissingFolderPrivateAndLocksIt) {
    const fs::path folder = root_ / "share" / "com.norvela.desktop";
    auto lock = FolderLock::take(folder);
    ASSERT_TRUE(lock.ok()) << lock.error().debug_text();
    // Both the intermediate folder and the last one must be made as private folders.
    for (const fs::path& made : {root_ / "share", folder}) {
        struct stat info {};
        ASSERT_EQ(::stat(made.c_str(), &info), 0) << made;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << made;
        // Masking with 0777 drops the file-type bits, leaving only the permissions.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
    // The lock writes nothing into the folder.
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(FolderLockTest, IsHeldUntilItsOwnerIsDestroyed) {
    // Held in an optional so the result can be destroyed partway through with reset().
    std::optional<Result<FolderLock, FolderLockError>> first(FolderLock::take(root_));
    ASSERT_TRUE(first->ok());
    // A second take is refused even within the same process.
    EXPECT_EQ(refusal(FolderLock::take(root_)), Kind::HeldElsewhere);
    {
        // A moved lock is still one lock: it goes with its new owner only.
        FolderLock moved(std::move(first->value()));
        // Destroying the moved-from result must not release the lock.
        first.reset();
        EXPECT_EQ(refusal(FolderLock::take(root_)), Kind::HeldElsewhere);
    }
    // Once the moved lock leaves its scope, the folder can be locked again.
    EXPECT_EQ(refusal(FolderLock::take(root_)), std::nullopt);
}

TEST_F(FolderLockTest, ProgramsStartedWhileItIsHeldDoNotKeepIt) {
    std::optional<Result<FolderLock, FolderLockError>> lock(FolderLock::take(root_));
    ASSERT_TRUE(lock->ok());
    pid_t child = 0;
    const char* argv[] = {"/bin/sleep", "60", nullptr};
    // The child sleeps for 60 seconds, longer than the test; it is killed and reaped at the end.
    ASSERT_EQ(::posix_spawn(&child, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    lock.reset();
    // The child outlives the lock's owner; had it inherited the descriptor, it would hold the lock.
    EXPECT_EQ(refusal(FolderLock::take(root_)), std::nullopt);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST_F(FolderLockTest, AFolderThatCannotBeMadeIsUnavailable) {
    // A plain file in the path, so making a folder beneath it fails with ENOTDIR.
    std::ofstream(root_ / "file") << "not a folder";
    const auto taken = FolderLock::take(root_ / "file" / "com.norvela.desktop");
    ASSERT_FALSE(taken.ok());
    EXPECT_EQ(taken.error().kind, Kind::Unavailable);
    EXPECT_EQ(taken.error().error.code, ENOTDIR);
    // The error's debug text wraps that of its system error.
    EXPECT_EQ(taken.error().debug_text(), "Unavailable(" + SystemError{ENOTDIR}.debug_text() + ")");
}

}  // namespace
}  // namespace shell::runtime
