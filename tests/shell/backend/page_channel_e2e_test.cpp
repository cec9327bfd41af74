// The page channel on the real backend in this process: a window whose webview runs the bridge,
// with a builder handler of the test's own that answers values. Pages report through their title.
// What is checked here needs a page the shell serves itself or an answer that is a value, which
// the real program never has: the local protocol's origin, the order of the page scripts, and
// that no page script can reach the answer of a call.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "e2e/harness/world.hpp"
#include "shell/access/access_gate.hpp"
#include "shell/backend/native_window.hpp"
#include "shell/backend/page_channel.hpp"
#include "shell/backend/web_context.hpp"
#include "shell/backend/webview_test_support.hpp"
#include "shell/channel/builtin_groups.hpp"

namespace {

using namespace std::chrono_literals;
using qel::backend_test::run_until;
using shell::backend::NativeWindow;
using shell::backend::WebContext;

// A page that runs `body` (an async function body) and posts the JSON of what it returns to the
// test server as the report "page"; {"failed": text} when it throws or does not compile.
std::string report_page(const std::string& body) {
    return "<!doctype html><title>running</title><script>\n"
           "const send = (value) => fetch('https://norvela.com/report?name=page',\n"
           "    {method: 'POST', mode: 'no-cors', body: JSON.stringify(value)});\n"
           "addEventListener('error', (e) => { send({failed: String(e.message)}); });\n"
           "</script><script>\n"
           "addEventListener('load', async () => {\n"
           "  let out;\n"
           "  try { out = await (async () => {\n" + body + "\n  })(); }\n"
           "  catch (e) { out = {failed: String(e)}; }\n"
           "  send(out);\n"
           "});\n</script>";
}

// The test's builder handler: "echo" answers its arguments as the value; nothing else is handled.
std::optional<shell::channel::Reply> echo_handler(std::string_view command, const nlohmann::json& args) {
    if (command == "echo") return shell::channel::ReplyValue{.value = args};
    return std::nullopt;
}

class PageChannel : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why_not;
        world_ = qel::e2e::World::get(why_not);
        if (world_ == nullptr) GTEST_SKIP() << why_not;
        static const bool gtk_ready = [this] {
            setenv("DISPLAY", world_->display().name().c_str(), 1);
            return gtk_init_check(nullptr, nullptr) != 0;
        }();
        ASSERT_TRUE(gtk_ready);
        ASSERT_TRUE(shell::channel::register_builtin_groups(registry_, {}).ok());
        dir_ = world_->fresh_directory("page-channel");
        auto made = WebContext::create(
            shell::backend::WebContextOptions{.folders = {.data = dir_ / "data", .cache = dir_ / "cache"},
                                              .ephemeral = shell::backend::Ephemeral::Yes,
                                              .proxy = std::nullopt},
            [this](std::string_view path) -> std::optional<std::vector<std::uint8_t>> {
                const auto found = assets_.find(std::string(path));
                if (found == assets_.end()) return std::nullopt;
                return std::vector<std::uint8_t>(found->second.begin(), found->second.end());
            });
        ASSERT_TRUE(made.ok());
        context_ = made.value();
        setup_ = std::make_shared<const shell::backend::PageChannelSetup>(shell::backend::PageChannelSetup{
            .key = key_,
            .base_address = *shell::url::parse("https://norvela.com/"),
            .custom_protocols = {},
            .gate = gate_,
            .gate_lock = gate_lock_,
            .registry = registry_,
            .builder_handler = echo_handler,
            .freezing = shell::channel::PrototypeFreezing::No});
    }

    // Opens a window on `address` with the page channel attached, and gives what the page
    // reported (JSON null, and a test failure, when it does not report in time).
    nlohmann::json run_page(const std::string& address,
                            std::optional<std::vector<std::string>> global_scripts = std::nullopt) {
        const std::size_t before = world_->server().reports("page").size();
        const shell::settings::WindowSpec spec{};
        const std::optional<shell::icons::Image> no_icon;
        auto opened = NativeWindow::open(shell::backend::WindowRequest{
            .spec = spec, .address = address, .context = context_, .icon = no_icon, .parent = nullptr,
            .prepare = [this, &global_scripts](WebKitWebView* view, WebKitUserContentManager* content,
                                               const shell::settings::WindowSpec&) {
                shell::backend::attach_page_channel(view, content, "main", global_scripts, setup_);
            },
            .on_destroyed = {}});
        EXPECT_TRUE(opened.ok());
        if (!opened.ok()) return nullptr;
        auto window = std::move(opened).value();
        std::vector<std::string> reports;
        const bool reported = run_until(
            [&] {
                reports = world_->server().reports("page");
                return reports.size() > before;
            },
            60s);
        gtk_widget_destroy(GTK_WIDGET(window->window()));
        EXPECT_TRUE(reported) << address << ": no report";
        if (!reported) return nullptr;
        return nlohmann::json::parse(reports.back(), nullptr, false);
    }

    qel::e2e::World* world_ = nullptr;
    std::filesystem::path dir_;
    std::map<std::string, std::string> assets_;
    std::shared_ptr<WebContext> context_;
    shell::channel::InvokeKey key_ = shell::channel::InvokeKey::draw();
    shell::access::AccessGate gate_{{}, {}};
    std::mutex gate_lock_;
    shell::channel::CommandRegistry registry_;
    std::shared_ptr<const shell::backend::PageChannelSetup> setup_;
};

constexpr const char* kCalls = R"js(
const out = {origin: location.origin};
for (const [name, cmd] of [['plain', 'greet'], ['echo', 'echo'], ['group', 'plugin:window|set_title']]) {
  try { out[name] = {ok: await window.__QEL__.invoke(cmd, {n: 1})}; }
  catch (e) { out[name] = {err: e}; }
}
return out;
)js";

// The shell's own protocol is a local origin: its plain commands reach the builder's handler.
// The same name over http, which whatever listens on the loopback answers, is remote.
TEST_F(PageChannel, TheLocalProtocolIsLocalAndItsLocalhostNameIsNot) {
    assets_["index.html"] = report_page(kCalls);
    const auto local = run_page("qel://localhost/index.html");
    ASSERT_TRUE(local.is_object());
    EXPECT_EQ(local["origin"], "qel://localhost");
    EXPECT_EQ(local["plain"]["err"], "Command greet not found");
    EXPECT_EQ(local["echo"]["ok"], (nlohmann::json{{"n", 1}}));
    EXPECT_EQ(local["group"]["err"], "Command plugin:window|set_title not allowed by ACL");

    world_->server().reset();
    world_->server().route("/probe", qel::e2e::serve_html(report_page(kCalls)));
    const auto loopback = run_page("http://qel.localhost/probe");
    ASSERT_TRUE(loopback.is_object());
    EXPECT_EQ(loopback["origin"], "http://qel.localhost");
    EXPECT_EQ(loopback["plain"]["err"], "Command greet not allowed by ACL");
    EXPECT_EQ(loopback["echo"]["err"], "Command echo not allowed by ACL");
    EXPECT_EQ(loopback["group"]["err"], "Command plugin:window|set_title not allowed by ACL");
}

// The window runs the page scripts in the order page_scripts gives: the bridge first, so that it
// takes the built-ins before any other script, then the global scripts in their order.
TEST_F(PageChannel, GlobalScriptsRunAfterTheBridgeInTheirOrder) {
    assets_["index.html"] = report_page("return window.__order;");
    const auto order = run_page(
        "qel://localhost/index.html",
        std::vector<std::string>{
            "window.__order = (window.__order || []).concat(['first', typeof window.__QEL__]);",
            "window.__order = (window.__order || []).concat(['second', typeof window.__QEL__]);"});
    EXPECT_EQ(order, (nlohmann::json{"first", "object", "second", "object"}));
}

// Every hook a page script still has on the built-ins once the bridge ran, each installed while a
// call is on its way and its answer comes back: none may see the answer, nor change it. The
// test waits for the answers with tools taken before any hook, so that only the bridge and the
// engine can touch a hook.
constexpr const char* kHooks = R"js(
const call = Function.prototype.call;
const uncurry = Function.prototype.bind.bind(call);
const thenOf = uncurry(Promise.prototype.then);
const define = Object.defineProperty;
const setProto = Object.setPrototypeOf;
const stringify = JSON.stringify;
const OrigPromise = Promise;
let seen = [];
const note = (what) => { seen.push(what); };

// A Promise subclass that changes every value it is resolved with.
function Evil(executor) {
  note('species constructor');
  return new OrigPromise((resolve, reject) => executor(() => resolve('altered'), reject));
}
Evil[Symbol.species] = Evil;
const alteringThen = function (resolve) { note('then'); resolve('altered'); };
const saved = {};
const hooks = {
  'Promise.prototype.constructor': [
    () => { Promise.prototype.constructor = Evil; },
    () => { Promise.prototype.constructor = OrigPromise; }],
  'Promise.prototype.constructor getter': [
    () => { define(Promise.prototype, 'constructor', {get() { note('constructor getter'); return Evil; }, configurable: true}); },
    () => { define(Promise.prototype, 'constructor', {value: OrigPromise, writable: true, configurable: true}); }],
  'Promise[Symbol.species]': [
    () => { saved.species = Object.getOwnPropertyDescriptor(OrigPromise, Symbol.species);
            define(OrigPromise, Symbol.species, {get() { note('species getter'); return Evil; }, configurable: true}); },
    () => { define(OrigPromise, Symbol.species, saved.species); }],
  'Promise.prototype.then': [
    () => { saved.then = Promise.prototype.then;
            Promise.prototype.then = function (a, b) { note('Promise.prototype.then'); return call.call(saved.then, this, () => a('altered'), b); }; },
    () => { Promise.prototype.then = saved.then; }],
  'Object.prototype.then': [
    () => { define(Object.prototype, 'then', {get() { note('Object.prototype.then'); return alteringThen; }, configurable: true}); },
    () => { delete Object.prototype.then; }],
  'Array.prototype.then': [
    () => { define(Array.prototype, 'then', {get() { note('Array.prototype.then'); return alteringThen; }, configurable: true}); },
    () => { delete Array.prototype.then; }],
  'a proxy behind Array.prototype': [
    () => { setProto(Array.prototype, new Proxy(Object.prototype, {get(t, k, r) { if (k === 'then') note('proxy then'); return Reflect.get(t, k, r); }})); },
    () => { setProto(Array.prototype, Object.prototype); }],
  'String.prototype index': [
    () => { define(String.prototype, '0', {get() { note('String.prototype[0]'); return '\x01'; }, configurable: true}); },
    () => { delete String.prototype[0]; }],
  'String.prototype.slice': [
    () => { saved.slice = String.prototype.slice; String.prototype.slice = function () { note('slice'); return '"altered"'; }; },
    () => { String.prototype.slice = saved.slice; }],
  'JSON.parse': [
    () => { saved.parse = JSON.parse; JSON.parse = function () { note('JSON.parse'); return 'altered'; }; },
    () => { JSON.parse = saved.parse; }],
  'Function.prototype.call, apply and bind': [
    () => { saved.fn = [Function.prototype.call, Function.prototype.apply, Function.prototype.bind];
            Function.prototype.call = function () { note('call'); };
            Function.prototype.apply = function () { note('apply'); };
            Function.prototype.bind = function () { note('bind'); }; },
    () => { [Function.prototype.call, Function.prototype.apply, Function.prototype.bind] = saved.fn; }],
  'Reflect': [
    () => { saved.reflect = [Reflect.apply, Reflect.defineProperty, Reflect.deleteProperty];
            Reflect.apply = function () { note('Reflect.apply'); };
            Reflect.defineProperty = function () { note('Reflect.defineProperty'); return true; };
            Reflect.deleteProperty = function () { note('Reflect.deleteProperty'); return true; }; },
    () => { [Reflect.apply, Reflect.defineProperty, Reflect.deleteProperty] = saved.reflect; }],
  'descriptor fields on Object.prototype': [
    () => { for (const k of ['get', 'set', 'value', 'writable', 'enumerable', 'configurable'])
              define(Object.prototype, k, {__proto__: null, get() { note('descriptor ' + k); return undefined; }, configurable: true}); },
    () => { for (const k of ['get', 'set', 'value', 'writable', 'enumerable', 'configurable'])
              delete Object.prototype[k]; }],
};

const calls = [['echo', {a: 1, list: [1, 2]}], ['echo', [1, {b: 2}]], ['echo', 'text'], ['greet', null]];
// Runs the calls with the hook in place and hands their answers to `done` once all came, taking
// the hook away first; while it is in place the test itself awaits nothing, looks nothing up on a
// hooked prototype and builds no descriptor with a prototype.
function answers(install, uninstall, done) {
  install();
  const got = [];
  for (const [cmd, args] of calls) {
    const slot = {};
    const pending = window.__QEL__.invoke(cmd, args);
    define(pending, 'constructor', {__proto__: null, value: undefined});
    thenOf(pending, (v) => { slot.ok = v; }, (e) => { slot.err = e; });
    got.push(slot);
  }
  // Until every answer came, however long that takes: the test's own deadline bounds it.
  (function poll() {
    if (got.every((s) => 'ok' in s || 'err' in s)) {
      uninstall();
      done(got);
    } else {
      setTimeout(poll, 10);
    }
  })();
}
// The hook goes in on a timer, once the test's own await has looked at its Promise.
const measured = (install, uninstall) =>
    new OrigPromise((r) => setTimeout(() => answers(install, uninstall, r), 0));

const baseline = stringify(await measured(() => {}, () => {}));
const out = {baseline: JSON.parse(baseline), hooks: {}};
for (const [name, [install, uninstall]] of Object.entries(hooks)) {
  seen = [];
  const got = stringify(await measured(install, uninstall));
  out.hooks[name] = {same: got === baseline, seen: seen, got: got};
}
return out;
)js";

TEST_F(PageChannel, NoPageScriptCanSeeOrChangeAnAnswer) {
    assets_["index.html"] = report_page(kHooks);
    const auto report = run_page("qel://localhost/index.html");
    ASSERT_TRUE(report.is_object());
    ASSERT_FALSE(report.contains("failed")) << report.dump();
    EXPECT_EQ(report["baseline"],
              (nlohmann::json::parse(R"([{"ok":{"a":1,"list":[1,2]}},{"ok":[1,{"b":2}]},{"ok":"text"},
                                         {"err":"Command greet not found"}])")));
    ASSERT_EQ(report["hooks"].size(), 13u);
    for (const auto& [name, outcome] : report["hooks"].items()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(outcome["same"], true) << outcome["got"];
        EXPECT_EQ(outcome["seen"], nlohmann::json::array());
    }
}

}  // namespace
