#pragma once

// What the page-channel end-to-end tests share: starting the real qel on the maker's host (mapped
// to the loopback test server) and the page-side helpers they serve.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "e2e/harness/world.hpp"

namespace qel::e2e::channel {

using namespace std::chrono_literals;

// Page-side helpers: `report(name, value)` posts JSON to the test server (surviving the page's
// unload); `call(cmd, args)` goes through the bridge and gives {ok: value} or {err, type}.
inline constexpr const char* kPageHelpers = R"js(
function report(name, value) {
  return fetch('https://norvela.com/report?name=' + name,
               {method: 'POST', body: JSON.stringify(value), keepalive: true});
}
async function call(cmd, args) {
  try {
    return {cmd: cmd, ok: await window.__QEL__.invoke(cmd, args)};
  } catch (e) {
    return {cmd: cmd, err: e, type: typeof e};
  }
}
function sleep(ms) { return new Promise((r) => setTimeout(r, ms)); }
)js";

// A page that runs `body` (an async function body with the helpers in scope) once it has loaded.
inline std::string page(const std::string& body) {
    return std::string("<!doctype html><title>channel test</title><script>") + kPageHelpers +
           "\naddEventListener('load', async () => {\n" + body + "\n});\n</script>";
}

// The real qel, started for a fresh user in the test world; stopped when the test ends.
class RunningQel {
public:
    explicit RunningQel(World& world)
        : user_(TestUser::make(world)),
          process_(start_program(user_, QEL_BINARY, {}, user_.environment(world))) {}
    ~RunningQel() {
        if (!process_.wait_for_exit(0ms)) process_.stop(SIGTERM, 10s);
    }
    ChildProcess& process() { return process_; }

private:
    TestUser user_;
    ChildProcess process_;
};

// The report `name`, parsed; a test failure (and JSON null) when it does not come within `limit`.
inline nlohmann::json wait_for_json(World& world, RunningQel& qel, const std::string& name,
                                    std::chrono::milliseconds limit = 60s, std::size_t count = 1) {
    const auto body = world.server().wait_for_report(name, limit, count);
    if (!body) {
        ADD_FAILURE() << "no report \"" << name << "\"\nqel stderr:\n"
                      << qel.process().stderr_text();
        return nullptr;
    }
    auto parsed = nlohmann::json::parse(*body, nullptr, false);
    if (parsed.is_discarded()) ADD_FAILURE() << "report \"" << name << "\" is not JSON: " << *body;
    return parsed;
}

}  // namespace qel::e2e::channel
