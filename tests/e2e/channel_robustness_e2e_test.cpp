// What pages cannot do with the page channel in the real qel window: call without the run's key,
// reach the key, replace or bypass the bridge, call from a cross-origin frame as the top page,
// borrow the application's origin while navigating to it, or make the host grow with a flood.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/channel_e2e_support.hpp"

namespace qel::e2e::channel {
namespace {

std::size_t count_lines_with(const std::string& text, const std::string& needle) {
    std::istringstream lines(text);
    std::size_t n = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(needle) != std::string::npos) ++n;
    }
    return n;
}

// Any run of 32 hex digits: the form of an invoke key.
bool holds_a_key(const std::string& text) {
    return std::regex_search(text, std::regex("[0-9a-fA-F]{32}"));
}

std::string stderr_after(RunningQel& qel, const std::string& needle, std::size_t lines) {
    std::string text;
    for (int i = 0; i < 100; ++i) {
        text = qel.process().stderr_text();
        if (count_lines_with(text, needle) >= lines) break;
        std::this_thread::sleep_for(100ms);
    }
    return text;
}

constexpr const char* kWithoutTheKey = R"js(
const handler = window.webkit.messageHandlers.qel;
const raw = {
  wrong: '0'.repeat(32) + '["greet",null]',
  upper: 'F'.repeat(32) + '["plugin:channel|fetch",null]',
  missing: '["plugin:channel|fetch",null]',
  notAString: {key: '0'.repeat(32), cmd: 'plugin:channel|fetch', args: null},
};
const outcomes = {};
for (const [name, message] of Object.entries(raw)) {
  handler.postMessage(message).then(
    (v) => { outcomes[name] = 'resolved ' + typeof v; },
    (e) => { outcomes[name] = 'rejected ' + e; });
}
// A copy of the bridge made by a page script, with a key of its own guessing.
function copiedInvoke(cmd, args) {
  return new Promise((resolve, reject) => {
    handler.postMessage('0123456789abcdef0123456789abcdef' + JSON.stringify([cmd, args]))
      .then((reply) => {
        if (typeof reply === 'string') reject(reply);
        else if (Array.isArray(reply)) resolve(reply[0]);
      });
  });
}
let copySettled = false;
copiedInvoke('greet', null).then(() => { copySettled = true; }, () => { copySettled = true; });
await sleep(5000);
const after = await call('greet', null);
await report('nokey', {outcomes: outcomes, copySettled: copySettled, after: after});
)js";

TEST(ChannelE2E, CallsWithoutTheRunKeyGetNoAnswerAndOneLineEach) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    world->server().route("/app", serve_html(page(kWithoutTheKey)));
    RunningQel qel(*world);

    const auto report = wait_for_json(*world, qel, "nokey");
    ASSERT_TRUE(report.is_object());
    // WebKit settles a raw post with `undefined` once the host has let it go unanswered: no
    // envelope, no error text, nothing from the host.
    for (const char* name : {"wrong", "upper", "missing", "notAString"}) {
        EXPECT_EQ(report["outcomes"][name], "resolved undefined") << name;
    }
    // A bridge's Promise for a dropped call never settles.
    EXPECT_EQ(report["copySettled"], false);
    // The channel still serves the page's real bridge afterwards.
    EXPECT_EQ(report["after"]["err"], "Command greet not found");

    const auto text = stderr_after(qel, "invoke key did not match", 4);
    EXPECT_EQ(count_lines_with(text, "invoke key did not match"), 4u) << text;
    EXPECT_EQ(count_lines_with(text, "not a call"), 1u) << text;
    EXPECT_FALSE(holds_a_key(text)) << text;
}

constexpr const char* kTampering = R"js(
const found = [];
const keyLike = /[0-9a-f]{32}/i;
const realStringify = JSON.stringify;
const realApply = Reflect.apply;
const note = (where, value) => {
  try {
    const s = typeof value === 'string' ? value : realApply(realStringify, JSON, [value]);
    if (keyLike.test(s)) found.push(where);
  } catch (e) {}
};
const original = window.__QEL__.invoke;
const attempts = {};
try { window.__QEL__ = {invoke: () => 'fake'}; attempts.assign = 'no error'; } catch (e) { attempts.assign = e.name; }
try { window.__QEL__.invoke = () => 'fake'; attempts.member = 'no error'; } catch (e) { attempts.member = e.name; }
try { Object.defineProperty(window, '__QEL__', {value: {}}); attempts.define = 'no error'; } catch (e) { attempts.define = e.name; }
try { delete window.__QEL__; attempts.del = String(typeof window.__QEL__); } catch (e) { attempts.del = e.name; }
// Every hook a later page script has on what the bridge uses.
const handler = window.webkit.messageHandlers.qel;
const post = handler.postMessage;
handler.postMessage = function (m) { note('handler.postMessage', m); return post.call(this, m); };
const proto = Object.getPrototypeOf(handler);
const protoPost = proto.postMessage;
try { proto.postMessage = function (m) { note('prototype.postMessage', m); return protoPost.call(this, m); }; } catch (e) {}
const apply = Reflect.apply;
Reflect.apply = function (f, t, a) { note('Reflect.apply', a); return apply(f, t, a); };
const fapply = Function.prototype.apply;
Function.prototype.apply = function (t, a) { note('Function.apply', a); return apply(fapply, this, [t, a]); };
const then = Promise.prototype.then;
Promise.prototype.then = function (a, b) { note('then', this); return apply(then, this, [a, b]); };
JSON.stringify = function (v, r, i) { note('JSON.stringify', v); return realApply(realStringify, JSON, [v, r, i]); };
Array.prototype.toJSON = function () { note('Array.prototype.toJSON', this); return Array.from(this); };
String.prototype.toJSON = function () { note('String.prototype.toJSON', String(this)); return String(this); };
Object.defineProperty(Object.prototype, 'key', {
  set(v) { note('Object.prototype.key', v); }, get() { return undefined; }, configurable: true});
const answer = await call('greet', {x: 1});
const fetched = await call('plugin:channel|fetch', {id: 9});
Reflect.apply = apply; Promise.prototype.then = then; Function.prototype.apply = fapply;
JSON.stringify = realStringify; delete Array.prototype.toJSON; delete String.prototype.toJSON;
delete Object.prototype.key;
await report('tamper', {
  attempts: attempts,
  same: window.__QEL__.invoke === original,
  sourceHoldsKey: keyLike.test(original.toString()),
  found: found,
  answer: answer,
  fetched: fetched,
});
)js";

TEST(ChannelE2E, PageScriptsCannotReplaceTheBridgeNorSeeTheKey) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    world->server().route("/app", serve_html(page(kTampering)));
    RunningQel qel(*world);

    const auto report = wait_for_json(*world, qel, "tamper");
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["same"], true) << report.dump();
    EXPECT_EQ(report["attempts"]["define"], "TypeError");
    EXPECT_EQ(report["attempts"]["del"], "object");
    EXPECT_EQ(report["sourceHoldsKey"], false);
    EXPECT_EQ(report["found"], nlohmann::json::array()) << report.dump();
    EXPECT_EQ(report["answer"]["err"], "Command greet not found");
    EXPECT_EQ(report["fetched"]["err"], "channel 9 not found");
}

constexpr const char* kFramingPage = R"js(
const frame = document.createElement('iframe');
frame.src = 'https://other.test/frame';
document.body.appendChild(frame);
)js";

constexpr const char* kFrame = R"js(
const seen = {bridge: typeof window.__QEL__};
try { seen.top = typeof window.top.__QEL__.invoke; } catch (e) { seen.top = e.name; }
const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.qel;
seen.handler = typeof handler;
if (handler) {
  const raw = await handler.postMessage('["greet",null]');
  seen.raw = typeof raw;
  const fetchRaw = await handler.postMessage('x'.repeat(32) + '["plugin:channel|fetch",null]');
  seen.fetchRaw = typeof fetchRaw;
}
await report('frame', seen);
)js";

TEST(ChannelE2E, CrossOriginFrameCannotCallAsTheTopPage) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    world->server().route("/app", serve_html(page(kFramingPage)));
    world->server().route("/frame", serve_html(page(kFrame)));
    RunningQel qel(*world);

    const auto report = wait_for_json(*world, qel, "frame");
    ASSERT_TRUE(report.is_object());
    // No bridge in frames, and the top page's is out of reach across origins.
    EXPECT_EQ(report["bridge"], "undefined");
    EXPECT_EQ(report["top"], "SecurityError");
    // The handler itself is visible to the frame, but without the key its posts get no answer.
    ASSERT_EQ(report["handler"], "object") << report.dump();
    EXPECT_EQ(report["raw"], "undefined");
    EXPECT_EQ(report["fetchRaw"], "undefined");
    const auto text = stderr_after(qel, "invoke key did not match", 2);
    EXPECT_EQ(count_lines_with(text, "invoke key did not match"), 2u) << text;
}

// A page that keeps calling and reports each answer with the time it came; what is left when it
// goes away is its last report.
constexpr const char* kCaller = R"js(
const answers = [];
addEventListener('pagehide', () => { report('last-answers', answers.splice(0)); });
report('calling', location.href);
for (let i = 0; i < 3000; i++) {
  const r = await call('greet', null);
  answers.push([Date.now(), r.err]);
  if (answers.length >= 25) report('answers', answers.splice(0));
  await sleep(2);
}
)js";

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Serves `html`, holding the response back for 2.5 s after the first `fast` requests, and notes
// when it held it.
struct HeldPage {
    std::string html;
    int fast = 0;
    std::shared_ptr<std::pair<std::atomic<std::int64_t>, std::atomic<std::int64_t>>> held =
        std::make_shared<std::pair<std::atomic<std::int64_t>, std::atomic<std::int64_t>>>(0, 0);
    std::shared_ptr<std::atomic<int>> served = std::make_shared<std::atomic<int>>(0);

    Handler handler() const {
        return [html = html, fast = fast, held = held, served = served](const Request&) {
            if ((*served)++ >= fast) {
                held->first = now_ms();
                std::this_thread::sleep_for(2500ms);  // the navigation stays uncommitted meanwhile
                held->second = now_ms();
            }
            return Response{.status = 200, .content_type = "text/html; charset=utf-8",
                            .body = html, .headers = {}};
        };
    }
};

// Every answer the calling page got is the remote one; some came while the window was loading the
// application page.
void expect_remote_answers_throughout(World& world, const HeldPage& held) {
    std::size_t during = 0;
    std::size_t answered = 0;
    auto batches = world.server().reports("answers");
    for (auto& last : world.server().reports("last-answers")) batches.push_back(std::move(last));
    for (const auto& batch : batches) {
        for (const auto& entry : nlohmann::json::parse(batch)) {
            ++answered;
            EXPECT_EQ(entry[1], "Command greet not allowed by ACL");
            const std::int64_t at = entry[0];
            if (at > held.held->first && at < held.held->second) ++during;
        }
    }
    EXPECT_GT(answered, 0u);
    EXPECT_GT(during, 10u) << "no call was answered while the navigation was under way";
}

// From a remote page, the page itself moves the window to the application's host.
TEST(ChannelE2E, ARemotePageNavigatingToTheAppDoesNotBorrowItsOrigin) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    world->server().route("/app", serve_html(page("location.href = 'https://other.test/caller';")));
    world->server().route(
        "/caller", serve_html(page("setTimeout(() => { location.href = 'https://norvela.com/held'; }, 300);\n" +
                                   std::string(kCaller))));
    const HeldPage held{.html = page("await report('arrived', location.href);"), .fast = 0};
    world->server().route("/held", held.handler());
    RunningQel qel(*world);

    ASSERT_TRUE(world->server().wait_for_report("arrived", 60s)) << qel.process().stderr_text();
    ASSERT_TRUE(world->server().wait_for_report("last-answers", 60s));
    expect_remote_answers_throughout(*world, held);
}

// The host moves the window back to the application page (the context menu's "Back"): from then
// on WebKit names the page being loaded as the webview's address, while the remote page is still
// the one that calls.
TEST(ChannelE2E, GoingBackToTheAppDoesNotLendItsOriginToTheRemotePage) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    const HeldPage app{.html = page("if (history.length < 2) { await sleep(200); location.href = 'https://other.test/caller'; }\n"
                                    "else await report('arrived', location.href);"),
                       .fast = 1};
    world->server().route("/app", app.handler());
    world->server().route("/caller", serve_html(page(kCaller)));
    RunningQel qel(*world);

    ASSERT_TRUE(world->server().wait_for_report("calling", 60s)) << qel.process().stderr_text();
    const auto window = world->display().wait_for_window(qel.process().pid(), 10s);
    ASSERT_TRUE(window);
    // Right click, then, once the context menu is up (a second window of qel's), its first item:
    // "Back".
    const auto xdotool = [&](std::vector<std::string> args) {
        std::vector<std::string> argv{"/usr/bin/env", "DISPLAY=" + world->display().name(),
                                      "/usr/bin/xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_command(argv, artefact_directory() / "channel-back-click.log");
    };
    const auto clicked = xdotool({"mousemove", "--window", std::to_string(window->id), "200",
                                  "200", "click", "3"});
    ASSERT_EQ(clicked.code, 0) << clicked.describe();
    // The visible windows of qel's, one id a line.
    const auto visible_windows = [&] {
        const auto found = xdotool({"search", "--onlyvisible", "--pid",
                                    std::to_string(qel.process().pid())});
        return found.code == 0
                   ? count_lines_with(read_file(artefact_directory() / "channel-back-click.log"), "")
                   : 0;
    };
    const auto menu_deadline = std::chrono::steady_clock::now() + 30s;
    while (visible_windows() < 2) {
        ASSERT_LT(std::chrono::steady_clock::now(), menu_deadline) << "no context menu";
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_EQ(xdotool({"key", "Down", "key", "Return"}).code, 0);
    ASSERT_TRUE(world->server().wait_for_report("arrived", 60s)) << qel.process().stderr_text();
    ASSERT_TRUE(world->server().wait_for_report("last-answers", 60s));
    expect_remote_answers_throughout(*world, app);
}

std::size_t resident_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) return std::stoul(line.substr(6));
    }
    return 0;
}

constexpr int kWarmRounds = 3;
constexpr int kFloodRounds = 10;

// Rounds of 10,000 calls in flight at once, each round reported with how many were answered.
constexpr const char* kFlood = R"js(
const commands = ['greet', 'plugin:window|set_title', 'plugin:channel|fetch'];
for (let k = 0; k < ROUNDS; k++) {
  const pending = [];
  for (let i = 0; i < 10000; i++) pending.push(call(commands[i % 3], {i: i, text: 'x'.repeat(64)}));
  const results = await Promise.all(pending);
  await report('round', results.filter((r) => typeof r.err === 'string' && r.err.length > 0).length);
  await sleep(300);
}
)js";

TEST(ChannelE2E, AFloodOfCallsIsAnsweredInFullWithTheHostFlat) {
    QEL_E2E_WORLD_OR_SKIP(world);
    world->server().reset();
    std::string flood = kFlood;
    flood.replace(flood.find("ROUNDS"), 6, std::to_string(kWarmRounds + kFloodRounds));
    world->server().route("/app", serve_html(page(flood)));
    RunningQel qel(*world);

    // The host's resident memory once each round is answered. The engine's collector and the
    // allocator make it swing by several MiB from round to round, so the bound compares the
    // highest marks before and after, with room for that swing.
    std::size_t warm_high = 0;
    std::size_t flood_high = 0;
    for (int k = 1; k <= kWarmRounds + kFloodRounds; ++k) {
        const auto answered = wait_for_json(*world, qel, "round", 120s, static_cast<std::size_t>(k));
        ASSERT_EQ(answered, 10000) << "round " << k;
        std::this_thread::sleep_for(100ms);
        const std::size_t rss = resident_kib(qel.process().pid());
        ASSERT_GT(rss, 0u);
        (k <= kWarmRounds ? warm_high : flood_high) = std::max(k <= kWarmRounds ? warm_high : flood_high, rss);
    }
    std::printf("host RSS high mark: %zu KiB after %d warm-up rounds, %zu KiB after %d more "
                "(10,000 calls each)\n",
                warm_high, kWarmRounds, flood_high, kFloodRounds);
    // A hundred thousand calls more: anything kept per call, even a few hundred bytes, shows.
    EXPECT_LT(flood_high, warm_high + 24 * 1024);
}

}  // namespace
}  // namespace qel::e2e::channel
