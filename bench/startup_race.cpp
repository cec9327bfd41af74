// The start-up race: qel against the bare WebKitGTK program and, when it is installed, Chromium's
// app mode, all on the same page of the maker's host (served over HTTPS inside the end-to-end
// world), in alternating runs. Each run is timed from spawn to the page's load event (the page
// reports it to the server), and the whole process tree's PSS is read at that moment, then the
// tree's CPU time from 1 s to 2 s after it (idle). The page also reports its own navigation
// timings and its first animation frame, which place the request, the response and the first
// frame on the same clock.
// Prints the medians and the ratios.
//
//   startup_race [runs]                 qel, bare WebKitGTK, Chromium (default 15 runs each)
//   startup_race [runs] sandbox-cost    qel against qel with WebKit's sandbox turned off
//   startup_race [runs] env NAME=VALUE  qel against qel with one more environment variable (an
//                                       engine setting measured as a lever)
//   startup_race [runs] against PROGRAM qel against another build of qel (PROGRAM), as before and
//                                       after a change
//   startup_race 1 trace DIR            qel (with and without the sandbox) and the bare program
//                                       under strace (DIR/<name>.strace, times since the epoch),
//                                       for the critical path
//
// Each contender has one user (home, profile) kept across its runs, after one warm-up run.

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness/processes.hpp"
#include "e2e/harness/world.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// At the load event: the page's navigation timings, as milliseconds since the Unix epoch
// (performance.timeOrigin + the entry's time). Then, in a report of its own, the time of the
// first animation frame the engine gives the page (WebKit's comes after the load event).
constexpr const char* kPage = R"(<!doctype html><title>agenda</title><script>
const o = performance.timeOrigin;
const at = (t) => (t > 0 ? o + t : 0).toFixed(1);
let firstFrame = 0;
requestAnimationFrame(() => {
  firstFrame = performance.now();
  fetch('/report?name=frame', {method: 'POST', body: at(firstFrame)});
});
addEventListener('load', () => {
  const n = performance.getEntriesByType('navigation')[0];
  fetch('/report?name=load', {method: 'POST', body: [o.toFixed(1), at(n.connectStart),
    at(n.requestStart), at(n.responseStart), at(n.domInteractive), at(n.loadEventStart)].join(' ')});
});
</script><body>race page</body>)";

constexpr const char* kChromium = "/usr/bin/chromium";

// Milestones reported by the page, in the order of kPage's list.
constexpr const char* kPageMilestones[] = {"navigation start", "connect", "request", "response",
                                           "DOM interactive", "load event", "first frame"};
constexpr std::size_t kPageMilestoneCount = std::size(kPageMilestones);

// User and system CPU time of every process of the tree, in clock ticks.
long tree_cpu_ticks(pid_t root) {
    long total = 0;
    for (const pid_t pid : qel::e2e::process_tree(root)) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        // Fields 3 to 13 (state ... cmajflt), then utime and stime.
        for (int i = 0; i < 11; ++i) rest >> field;
        long user = 0, system = 0;
        rest >> user >> system;
        total += user + system;
    }
    return total;
}

// Sum of the "Pss:" lines of smaps_rollup over the tree, in KiB.
long tree_pss_kib(pid_t root) {
    long total = 0;
    for (const pid_t pid : qel::e2e::process_tree(root)) {
        std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
        std::string line;
        while (std::getline(rollup, line)) {
            if (line.starts_with("Pss:")) total += std::stol(line.substr(4));
        }
    }
    return total;
}

struct Sample {
    double window_ms = 0;     // spawn to the window's map
    double milliseconds = 0;  // spawn to the page's load event (its report reaching the server)
    long pss_kib = 0;
    double idle_cpu_ms = 0;   // CPU time of the tree from 1 s to 2 s after the load
    std::vector<double> page_ms;  // the page's milestones, since spawn (0: not reported)
    double served_ms = 0;         // the page's request reaching the server, since spawn
};

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

double epoch_ms(std::chrono::system_clock::time_point at) {
    return std::chrono::duration<double, std::milli>(at.time_since_epoch()).count();
}

struct Contender {
    std::string name;
    std::string program;
    std::vector<std::string> args;
    qel::e2e::TestUser user;
    qel::e2e::Environment extra_environment;
    std::vector<Sample> samples;
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const bool sandbox_cost = argc > 2 && std::string(argv[2]) == "sandbox-cost";
    const bool trace = argc > 3 && std::string(argv[2]) == "trace";
    const bool variant = argc > 3 && std::string(argv[2]) == "env";
    const bool against = argc > 3 && std::string(argv[2]) == "against";
    std::string why_not;
    qel::e2e::World* world = qel::e2e::World::get(why_not);
    if (world == nullptr) {
        std::cerr << "startup_race: " << why_not << "\n";
        return 1;
    }
    // When each request for the page reached the server (the server's thread writes it).
    std::mutex served_lock;
    std::vector<double> served_at;
    world->server().route("/app", [&](const qel::e2e::Request&) {
        const std::lock_guard lock(served_lock);
        served_at.push_back(epoch_ms(std::chrono::system_clock::now()));
        return qel::e2e::Response{.status = 200, .content_type = "text/html; charset=utf-8",
                                  .body = kPage, .headers = {}};
    });
    const std::string page = "https://norvela.com/app";

    std::vector<Contender> contenders;
    const auto add = [&](std::string name, std::string program, std::vector<std::string> args,
                         qel::e2e::Environment extra) {
        contenders.push_back({std::move(name), std::move(program), std::move(args),
                              qel::e2e::TestUser::make(*world), std::move(extra), {}});
    };
    add("qel", QEL_BINARY, {}, {});
    if (sandbox_cost || trace) {
        add("qel, no sandbox", QEL_BINARY, {}, {{"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1"}});
    }
    if (variant) {
        const std::string setting = argv[3];
        const auto equals = setting.find('=');
        add("qel, " + setting, QEL_BINARY, {},
            {{setting.substr(0, equals), equals == std::string::npos ? "" : setting.substr(equals + 1)}});
    }
    if (against) add("other qel", argv[3], {}, {});
    if (!sandbox_cost && !variant && !against) add("bare WebKitGTK", QEL_BARE_WEBVIEW, {page}, {});
    if (!sandbox_cost && !trace && !variant && !against) {
        if (::access(kChromium, X_OK) == 0) {
            // A throw-away profile in the race's scratch folder. Chromium is the peer under test:
            // it may skip the certificate check (qel and the bare program trust the test CA).
            // As root it needs --no-sandbox.
            add("Chromium --app", kChromium,
                {"--app=" + page, "--user-data-dir=" + (world->fresh_directory("chromium") / "profile").string(),
                 "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--ignore-certificate-errors",
                 "--password-store=basic", "--no-sandbox"},
                {});
        } else {
            std::cerr << "startup_race: " << kChromium << " is not installed; racing without it\n";
        }
    }

    if (trace) {
        // The system call trace of every process of the program: execs, connections, thread names
        // and ends. The race's own spawn time is printed on the same clock.
        for (auto& contender : contenders) {
            std::vector<std::string> args = {
                "-f", "-ttt", "--seccomp-bpf", "-e",
                "trace=execve,connect,prctl,exit,exit_group,clone3,clone",
                "-o", std::string(argv[3]) + "/" + std::to_string(&contender - contenders.data()) +
                          ".strace",
                contender.program};
            args.insert(args.end(), contender.args.begin(), contender.args.end());
            contender.args = args;
            contender.program = "/usr/bin/strace";
        }
    }

    std::size_t reports = 0;
    for (int round = 0; round <= runs; ++round) {
        for (auto& contender : contenders) {
            auto environment = contender.user.environment(*world);
            for (const auto& [name, value] : contender.extra_environment) environment[name] = value;
            const auto spawned_at = std::chrono::system_clock::now();
            const auto start = Clock::now();
            auto child = qel::e2e::start_program(contender.user, contender.program, contender.args,
                                                 environment);
            // Under strace the window belongs to strace's child: the trace has the times instead.
            const auto window = trace ? std::optional<qel::e2e::ClientWindow>(qel::e2e::ClientWindow{})
                                      : world->display().wait_for_window(child.pid(), 60s);
            const auto mapped = Clock::now() - start;
            const auto loaded = world->server().wait_for_report("load", 60s, ++reports);
            const auto elapsed = Clock::now() - start;
            if (!window || !loaded) {
                std::cerr << contender.name << ": no load event; stderr: " << child.stderr_text();
                if (trace) continue;
                return 1;
            }
            const long pss = tree_pss_kib(child.pid());
            const auto frame = world->server().wait_for_report("frame", 10s, reports);
            // Idle: the second after the one that follows the load.
            std::this_thread::sleep_for(1s);
            const long cpu_before = tree_cpu_ticks(child.pid());
            std::this_thread::sleep_for(1s);
            const long cpu_after = tree_cpu_ticks(child.pid());
            // Every process of the tree goes (Chromium's helpers are not all bound to their parent).
            const auto tree = qel::e2e::process_tree(child.pid());
            child.stop(SIGTERM, 10s);
            for (const pid_t pid : tree) ::kill(pid, SIGKILL);
            if (trace) {
                const std::lock_guard lock(served_lock);
                std::printf("%s: spawned at %.3f s since the epoch; page: %s / frame %s / served %.1f\n",
                            contender.name.c_str(), epoch_ms(spawned_at) / 1000.0, loaded->c_str(),
                            frame ? frame->c_str() : "none", served_at.empty() ? 0.0 : served_at.back());
            }
            if (round == 0) continue;  // warm-up

            Sample sample{
                .window_ms = std::chrono::duration<double, std::milli>(mapped).count(),
                .milliseconds = std::chrono::duration<double, std::milli>(elapsed).count(),
                .pss_kib = pss,
                .idle_cpu_ms = static_cast<double>(cpu_after - cpu_before) * 1000.0 /
                               static_cast<double>(::sysconf(_SC_CLK_TCK)),
                .page_ms = {}};
            std::istringstream milestones(*loaded);
            if (frame) milestones.str(*loaded + " " + *frame);
            {
                const std::lock_guard lock(served_lock);
                sample.served_ms = served_at.empty() ? 0 : served_at.back() - epoch_ms(spawned_at);
            }
            for (double at = 0; milestones >> at;) {
                sample.page_ms.push_back(at > 0 ? at - epoch_ms(spawned_at) : 0);
            }
            contender.samples.push_back(sample);
        }
    }

    std::printf("medians of %d alternating runs each (spawn = 0 ms)\n", runs);
    std::printf("%-18s %10s %10s %12s %10s %10s", "", "window", "load", "PSS KiB", "idle CPU",
                "served");
    for (const char* milestone : kPageMilestones) std::printf(" %12.12s", milestone);
    std::printf("\n");
    std::vector<std::pair<double, double>> medians;
    for (const auto& contender : contenders) {
        std::vector<double> times, window_times, pss, idle, served;
        std::vector<std::vector<double>> page_times(kPageMilestoneCount);
        for (const auto& sample : contender.samples) {
            times.push_back(sample.milliseconds);
            window_times.push_back(sample.window_ms);
            pss.push_back(static_cast<double>(sample.pss_kib));
            idle.push_back(sample.idle_cpu_ms);
            served.push_back(sample.served_ms);
            for (std::size_t i = 0; i < kPageMilestoneCount && i < sample.page_ms.size(); ++i) {
                if (sample.page_ms[i] != 0) page_times[i].push_back(sample.page_ms[i]);
            }
        }
        medians.emplace_back(median(times), median(pss));
        std::printf("%-18s %7.1f ms %7.1f ms %12.0f %7.1f ms %7.1f ms", contender.name.c_str(),
                    median(window_times), median(times), median(pss), median(idle), median(served));
        for (const auto& values : page_times) std::printf(" %9.1f ms", median(values));
        std::printf("\n");
    }
    for (std::size_t i = 1; i < contenders.size(); ++i) {
        std::printf("qel / %-14s time %.3fx   memory %.3fx\n", contenders[i].name.c_str(),
                    medians[0].first / medians[i].first, medians[0].second / medians[i].second);
    }
    return 0;
}
