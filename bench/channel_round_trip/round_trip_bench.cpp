// The round trip of a refused call from the page, in the real qel window, against the floor of
// this stack: a bare WebKitGTK page whose script-message handler answers at once. Both run the
// same page in one run, under the end-to-end test world (private namespaces, Xvfb, the loopback
// HTTPS server): 10,000 calls one after another and 10,000 in flight at once, each measured in
// several rounds after a warm-up, the two programs taking turns so that a change in the machine's
// load falls on both. Needs root, as the end-to-end tests do.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/harness/world.hpp"

namespace {

using namespace std::chrono_literals;

constexpr int kRounds = 5;  // per start of a program
constexpr int kTurns = 3;   // starts of each program, alternating

// Uses the bridge when the page has one (qel), the bare handler otherwise (the floor). The call is
// one the host refuses: a group command no grant allows. The floor posts what qel's bridge posts
// at the least, one string of 32 key characters and the JSON of [command, args], and its host
// answers at once with a string.
constexpr const char* kPage = R"html(<!doctype html><title>round trip</title><script>
const bridge = window.__QEL__;
const floor = window.webkit.messageHandlers.floor;
const key = '0123456789abcdef0123456789abcdef';
const invoke = bridge ? (c, a) => bridge.invoke(c, a)
                      : (c, a) => floor.postMessage(key + JSON.stringify([c, a]));
const once = () => invoke('plugin:window|set_title', null).then(() => 1, () => 1);
async function sequential(n) {
  const t0 = performance.now();
  for (let i = 0; i < n; i++) await once();
  return performance.now() - t0;
}
async function inFlight(n) {
  const t0 = performance.now();
  const pending = [];
  for (let i = 0; i < n; i++) pending.push(once());
  await Promise.all(pending);
  return performance.now() - t0;
}
addEventListener('load', async () => {
  await sequential(2000);
  await inFlight(10000);
  const out = {sequential_ms: [], in_flight_ms: []};
  for (let r = 0; r < ROUNDS; r++) {
    out.sequential_ms.push(await sequential(10000));
    out.in_flight_ms.push(await inFlight(10000));
  }
  await fetch('/report?name=timings', {method: 'POST', body: JSON.stringify(out)});
});
</script>)html";

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds per 10,000 calls, every round of every start.
struct Rounds {
    std::vector<double> sequential_ms;
    std::vector<double> in_flight_ms;
};

bool measure(qel::e2e::World& world, const std::string& program,
             const std::vector<std::string>& args, const char* what, Rounds& into) {
    world.server().reset();
    // Put together piece by piece: GCC 12 at -O3 raises a false -Wrestrict on replace() here.
    const std::string_view page = kPage;
    const std::size_t rounds_at = page.find("ROUNDS");
    std::string html(page.substr(0, rounds_at));
    html += std::to_string(kRounds);
    html += page.substr(rounds_at + std::string_view("ROUNDS").size());
    world.server().route("/app", qel::e2e::serve_html(html));
    const auto user = qel::e2e::TestUser::make(world);
    auto process = qel::e2e::start_program(user, program, args, user.environment(world));
    const auto body = world.server().wait_for_report("timings", 600s);
    process.stop(SIGTERM, 10s);

    if (!body) {
        std::fprintf(stderr, "%s: no timings\n%s", what, process.stderr_text().c_str());
        return false;
    }
    const auto report = nlohmann::json::parse(*body);
    for (const double ms : report["sequential_ms"]) into.sequential_ms.push_back(ms);
    for (const double ms : report["in_flight_ms"]) into.in_flight_ms.push_back(ms);
    return true;
}

void print_row(const char* what, double floor, double qel, const char* goal) {
    std::printf("%-36s %12.1f %12.1f %8.3f   (goal %s)\n", what, floor, qel, qel / floor, goal);
}

}  // namespace

int main() {
    std::string why_not;
    qel::e2e::World* world = qel::e2e::World::get(why_not);
    if (world == nullptr) {
        std::fprintf(stderr, "cannot make the test world: %s\n", why_not.c_str());
        return 1;
    }
    Rounds floor;
    Rounds qel;
    for (int turn = 0; turn < kTurns; ++turn) {
        if (!measure(*world, QEL_FLOOR_WEBVIEW, {"https://norvela.com/app"}, "floor", floor) ||
            !measure(*world, QEL_BINARY, {}, "qel", qel)) {
            return 1;
        }
    }
    // Per call: microseconds for a round trip one after another; calls per second in flight.
    const auto us_per_call = [](double ms) { return ms * 1000.0 / 10000.0; };
    const auto calls_per_s = [](double ms) { return 10000.0 / (ms / 1000.0); };
    std::printf("%d rounds of 10,000 refused calls for each program (%d starts, alternating)\n",
                kRounds * kTurns, kTurns);
    std::printf("%-36s %12s %12s %8s\n", "", "bare WebKit", "qel", "ratio");
    print_row("sequential round trip, us (median)", us_per_call(median(floor.sequential_ms)),
              us_per_call(median(qel.sequential_ms)), "<= 1.05");
    print_row("sequential round trip, us (best)",
              us_per_call(*std::min_element(floor.sequential_ms.begin(), floor.sequential_ms.end())),
              us_per_call(*std::min_element(qel.sequential_ms.begin(), qel.sequential_ms.end())),
              "<= 1.05");
    print_row("10,000 in flight, calls/s (median)", calls_per_s(median(floor.in_flight_ms)),
              calls_per_s(median(qel.in_flight_ms)), ">= 0.90");
    print_row("10,000 in flight, calls/s (best)",
              calls_per_s(*std::min_element(floor.in_flight_ms.begin(), floor.in_flight_ms.end())),
              calls_per_s(*std::min_element(qel.in_flight_ms.begin(), qel.in_flight_ms.end())),
              ">= 0.90");
    return 0;
}
