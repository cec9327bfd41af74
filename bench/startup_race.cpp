// The start-up race: qel against the bare WebKitGTK program, both on the same page of the
// maker's host (served over HTTPS inside the end-to-end sandbox), in alternating runs. Each run
// is timed from spawn to the page's load event (the page reports it to the server), and the
// whole process tree's PSS is read at that moment. Prints the medians and the ratios.
//
//   startup_race [runs]   (default 15 runs of each, after one warm-up run of each)

#include <signal.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness/world.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kPage = R"(<!doctype html><title>agenda</title><body>race page<script>
addEventListener('load', () => fetch('/report?name=load', {method: 'POST', body: 'load'}));
</script></body>)";

// Every process whose ancestry reaches `root`, `root` included.
std::set<pid_t> process_tree(pid_t root) {
    std::map<pid_t, pid_t> parent_of;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        parent_of[std::stoi(name)] = parent;
    }
    std::set<pid_t> tree{root};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, parent] : parent_of) {
            if (tree.contains(parent) && tree.insert(pid).second) grew = true;
        }
    }
    return tree;
}

// Sum of the "Pss:" lines of smaps_rollup over the tree, in KiB.
long tree_pss_kib(pid_t root) {
    long total = 0;
    for (const pid_t pid : process_tree(root)) {
        std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
        std::string line;
        while (std::getline(rollup, line)) {
            if (line.starts_with("Pss:")) total += std::stol(line.substr(4));
        }
    }
    return total;
}

struct Sample {
    double milliseconds = 0;
    long pss_kib = 0;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    std::string why_not;
    qel::e2e::World* world = qel::e2e::World::get(why_not);
    if (world == nullptr) {
        std::cerr << "startup_race: " << why_not << "\n";
        return 1;
    }
    world->server().route("/app", qel::e2e::serve_html(kPage));
    // One user per program, kept across its runs: both start warm after the warm-up run.
    const auto qel_user = qel::e2e::TestUser::make(*world);
    const auto bare_user = qel::e2e::TestUser::make(*world);

    struct Contender {
        const char* name;
        std::string program;
        std::vector<std::string> args;
        const qel::e2e::TestUser* user;
        std::vector<Sample> samples;
    };
    std::vector<Contender> contenders = {
        {"qel", QEL_BINARY, {}, &qel_user, {}},
        {"bare WebKitGTK", QEL_BARE_WEBVIEW, {"https://norvela.com/app"}, &bare_user, {}},
    };

    std::size_t reports = 0;
    for (int round = 0; round <= runs; ++round) {
        for (auto& contender : contenders) {
            const auto start = Clock::now();
            auto child = qel::e2e::start_program(*contender.user, contender.program, contender.args,
                                                 contender.user->environment(*world));
            const auto loaded = world->server().wait_for_report("load", 60s, ++reports);
            const auto elapsed = Clock::now() - start;
            if (!loaded) {
                std::cerr << contender.name << ": no load event; stderr: " << child.stderr_text();
                return 1;
            }
            const long pss = tree_pss_kib(child.pid());
            child.stop(SIGTERM, 10s);
            if (round == 0) continue;  // warm-up
            contender.samples.push_back(Sample{
                .milliseconds = std::chrono::duration<double, std::milli>(elapsed).count(),
                .pss_kib = pss});
        }
    }

    std::vector<std::pair<double, double>> medians;
    for (const auto& contender : contenders) {
        std::vector<double> times;
        std::vector<double> pss;
        for (const auto& sample : contender.samples) {
            times.push_back(sample.milliseconds);
            pss.push_back(static_cast<double>(sample.pss_kib));
        }
        medians.emplace_back(median(times), median(pss));
        std::printf("%-15s spawn to load event: median %7.1f ms   tree PSS at load: median %8.0f KiB"
                    "   (%d runs)\n",
                    contender.name, medians.back().first, medians.back().second, runs);
    }
    std::printf("qel / bare:      time %.3fx   memory %.3fx\n", medians[0].first / medians[1].first,
                medians[0].second / medians[1].second);
    return 0;
}
