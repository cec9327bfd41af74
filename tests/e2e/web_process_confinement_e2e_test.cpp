// qel's web process runs in WebKit's sandbox: namespaces of its own, and of the user's files only
// the webview's data and cache folders are within its reach for writing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>

#include "e2e/harness/processes.hpp"
#include "e2e/harness/world_test.hpp"

namespace {

using namespace std::chrono_literals;
using qel::e2e::ChildProcess;
using qel::e2e::TestUser;
using qel::e2e::WorldTest;

constexpr const char* kAppPage = R"(<!doctype html><title>agenda</title><script>
addEventListener('load', () => fetch('/report?name=loaded', {method: 'POST', body: 'loaded'}));
</script>)";

class WebProcessConfinement : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        if (IsSkipped()) return;
        world_->server().route("/app", qel::e2e::serve_html(kAppPage));
        // A folder of the user's own files, beside the ones the program uses.
        std::filesystem::create_directories(user_.home / "Documents");
        qel_.emplace(qel::e2e::start_program(user_, QEL_BINARY, {}, user_.environment(*world_)));
        ASSERT_TRUE(world_->server().wait_for_report("loaded", 60s)) << qel_->stderr_text();
        const auto web_processes = qel::e2e::processes_running(qel_->pid(), "WebKitWebProcess");
        ASSERT_EQ(web_processes.size(), 1u);
        web_process_ = web_processes.front();
    }

    void TearDown() override {
        if (qel_) {
            EXPECT_EQ(qel_->stderr_text(), "");
        }
    }

    std::filesystem::path data_folder() const { return user_.data_home() / "com.norvela.desktop"; }
    std::filesystem::path cache_folder() const { return user_.cache_home() / "com.norvela.desktop"; }

    std::optional<ChildProcess> qel_;
    pid_t web_process_ = 0;
};

TEST_F(WebProcessConfinement, RunsInMountPidAndNetworkNamespacesOfItsOwn) {
    for (const char* kind : {"mnt", "pid", "net"}) {
        const std::string own = qel::e2e::namespace_of(web_process_, kind);
        ASSERT_FALSE(own.empty()) << kind;
        EXPECT_NE(own, qel::e2e::namespace_of(qel_->pid(), kind)) << kind;
    }
}

TEST_F(WebProcessConfinement, NoWritableMountInTheHomeFolderBeyondTheDataAndCacheFolders) {
    std::vector<std::filesystem::path> writable;
    for (const auto& mount : qel::e2e::mounts_of(web_process_)) {
        const auto relative = mount.mount_point.lexically_relative(user_.home);
        if (mount.read_only || relative.empty() || *relative.begin() == "..") continue;
        writable.push_back(mount.mount_point);
    }
    ASSERT_FALSE(writable.empty()) << "the cache folder is the web process's to write";
    for (const auto& point : writable) {
        const auto in_data = point.lexically_relative(data_folder());
        const auto in_cache = point.lexically_relative(cache_folder());
        const bool inside = (!in_data.empty() && *in_data.begin() != "..") ||
                            (!in_cache.empty() && *in_cache.begin() != "..");
        EXPECT_TRUE(inside) << point << " is writable from the web process";
    }
}

TEST_F(WebProcessConfinement, WritesReachTheUsersFilesOnlyInTheDataAndCacheFolders) {
    // A file made at each place as the web process sees its file system (/proc/<pid>/root), then
    // looked for in the user's real folder: a write that lands in the sandbox's own throw-away
    // file system, or fails, does not reach the user.
    struct Place {
        std::filesystem::path folder;
        bool reaches_the_user;
    };
    const std::vector<Place> places = {
        {user_.home, false},
        {user_.home / "Documents", false},
        {user_.home / ".config", false},
        {user_.data_home(), false},
        {user_.cache_home(), false},
        {data_folder(), false},  // WebKit keeps the stored data in its network process
        {cache_folder(), true},
    };
    const auto view = std::filesystem::path("/proc") / std::to_string(web_process_) / "root";
    for (const Place& place : places) {
        ASSERT_TRUE(std::filesystem::is_directory(place.folder)) << place.folder;
        const auto probe = place.folder / "written-by-the-web-process";
        { std::ofstream(view / probe.relative_path()) << "probe"; }
        EXPECT_EQ(std::filesystem::exists(probe), place.reaches_the_user) << place.folder;
    }
}

}  // namespace
