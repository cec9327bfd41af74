#pragma once

// What the window end-to-end tests share: the real qel for a fresh user, the web processes it
// runs, and the text the window shows (selected and copied as a user would, read back from the
// clipboard).

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness/world.hpp"
#include "e2e/harness/world_test.hpp"

namespace qel::e2e::window {

using namespace std::chrono_literals;

// The real qel for a fresh user (or the given one); stopped when the test ends.
class RunningQel {
public:
    RunningQel(const TestUser& user, const Environment& environment)
        : user_(user), process_(start_program(user_, QEL_BINARY, {}, environment)) {}
    RunningQel(World& world, const TestUser& user) : RunningQel(user, user.environment(world)) {}
    ~RunningQel() {
        if (!process_.wait_for_exit(0ms)) process_.stop(SIGTERM, 10s);
    }
    ChildProcess& process() { return process_; }
    [[nodiscard]] std::string stderr_text() const { return process_.stderr_text(); }

private:
    TestUser user_;
    ChildProcess process_;
};

inline std::size_t count_lines_with(const std::string& text, const std::string& needle) {
    std::istringstream lines(text);
    std::size_t n = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(needle) != std::string::npos) ++n;
    }
    return n;
}

// Every live descendant of `root` whose command name starts with `prefix` (zombies left out:
// a process that has died but is not reaped yet is not running).
inline std::vector<pid_t> descendants_named(pid_t root, const std::string& prefix) {
    std::vector<std::pair<pid_t, pid_t>> parents;  // (pid, parent)
    std::map<pid_t, std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        const pid_t pid = std::stoi(name);
        parents.emplace_back(pid, parent);
        names[pid] = state == 'Z' ? std::string() : line.substr(open + 1, close - open - 1);
    }
    std::vector<pid_t> tree{root};
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (const auto& [pid, parent] : parents) {
            if (parent == tree[i]) tree.push_back(pid);
        }
    }
    std::vector<pid_t> found;
    for (std::size_t i = 1; i < tree.size(); ++i) {
        if (!names[tree[i]].empty() && names[tree[i]].starts_with(prefix)) found.push_back(tree[i]);
    }
    return found;
}

// Kills (SIGKILL) every web process of `qel`; gives how many there were.
inline std::size_t kill_web_processes(pid_t qel) {
    const auto processes = descendants_named(qel, "WebKitWebProces");
    for (const pid_t pid : processes) ::kill(pid, SIGKILL);
    return processes.size();
}

// Runs xdotool on the world's display with `args`.
inline ExitStatus xdotool(World& world, const std::vector<std::string>& args, const std::string& log) {
    std::vector<std::string> argv{"/usr/bin/env", "DISPLAY=" + world.display().name(), "/usr/bin/xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_command(argv, artefact_directory() / log);
}

// The text of the page in `window`: a click in its top left corner (where the shell's pages
// have nothing to press), select all, copy, then the clipboard's text. The copy may not have
// reached the clipboard yet when it is read: callers poll (wait_for_text).
inline std::string shown_text(World& world, unsigned long window) {
    const auto copied = xdotool(world, {"mousemove", "--window", std::to_string(window), "8", "8",
                                        "click", "1", "key", "ctrl+a", "key", "ctrl+c"},
                                "window-copy.log");
    if (copied.code != 0) return "(xdotool failed: " + copied.describe() + ")";
    const auto log = artefact_directory() / "window-clipboard.log";
    const auto read = run_command({"/usr/bin/env", "DISPLAY=" + world.display().name(),
                                   "/usr/bin/xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"},
                                  log);
    if (read.code != 0) return "(xclip failed: " + read.describe() + ")";
    return read_file(log);
}

// Waits up to `limit` until the window shows a text holding `needle`; gives the last text seen.
inline std::string wait_for_text(World& world, unsigned long window, const std::string& needle,
                                 std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string text;
    do {
        text = shown_text(world, window);
        if (text.find(needle) != std::string::npos) break;
        std::this_thread::sleep_for(200ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return text;
}

// Waits up to `limit` until `qel` has written `count` lines holding `needle` on standard error;
// gives whether it did.
inline bool wait_for_stderr(const RunningQel& qel, const std::string& needle,
                            std::chrono::milliseconds limit, std::size_t count = 1) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (count_lines_with(qel.stderr_text(), needle) < count) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// The window tests' world: the test server with `app_html` at "/app" and a fresh user.
class WindowTest : public WorldTest {
protected:
    explicit WindowTest(std::string app_html) : app_html_(std::move(app_html)) {}
    void SetUp() override {
        WorldTest::SetUp();
        if (IsSkipped()) return;
        world_->server().route("/app", serve_html(app_html_));
    }

private:
    std::string app_html_;
};

}  // namespace qel::e2e::window
