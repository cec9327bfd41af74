// The road of a page call, end to end in plain C++: invoke key x page origin x command form x
// whether the named group exists, against the gate built from empty grants and the built-in
// command groups.

#include "shell/channel/page_call.hpp"

#include "shell/channel/builtin_groups.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace shell::channel {
namespace {

enum class Key { Run, Wrong, Missing };

struct Row {
    const char* page;
    const char* command;
    Key key;
    // Absent: the call is dropped without an answer. Otherwise the error text it is answered with.
    std::optional<std::string> error;
};

std::string acl(const std::string& command) { return "Command " + command + " not allowed by ACL"; }
std::string not_found(const std::string& command) { return "Command " + command + " not found"; }

constexpr const char* kApp = "https://norvela.com/app";
constexpr const char* kOtherHost = "https://elsewhere.example/app";

// What the bridge carries for a document at each page of the table: its origin as the engine
// serialises it (`location.origin`, and `self.origin` alike, for documents no sandbox made
// opaque), written out here rather than taken from the code under test.
const std::map<std::string, std::string> kDocumentOrigins = {
    {kApp, "https://norvela.com"},
    {kOtherHost, "https://elsewhere.example"},
    {"https://elsewhere.example.org/", "https://elsewhere.example.org"},
    {"MyProto://app/page", "myproto://app"},
    {"QEL://localhost/", "qel://localhost"},
    {"about:blank", "null"},
    {"file:///app", "null"},
    {"ftp://myproto.localhost/", "ftp://myproto.localhost"},
    {"http://localhost/", "http://localhost"},
    {"http://myproto.localhost/page", "http://myproto.localhost"},
    {"http://norvela.com/", "http://norvela.com"},
    {"http://norvela.com/app", "http://norvela.com"},
    {"http://qel.localhost/", "http://qel.localhost"},
    {"http://qel.localhost:8080/", "http://qel.localhost:8080"},
    {"https://NORVELA.com/app", "https://norvela.com"},
    {"https://app.norvela.com/app", "https://app.norvela.com"},
    {"https://myproto.localhost/page", "https://myproto.localhost"},
    {"https://norvela.com.elsewhere.example/app", "https://norvela.com.elsewhere.example"},
    {"https://norvela.com/", "https://norvela.com"},
    {"https://norvela.com/other/page.html?q=1#top", "https://norvela.com"},
    {"https://norvela.com:443/app", "https://norvela.com"},
    {"https://norvela.com:8443/app", "https://norvela.com:8443"},
    {"https://qel.localhost.elsewhere.example/", "https://qel.localhost.elsewhere.example"},
    {"https://qel.localhost/index.html", "https://qel.localhost"},
    {"https://user:pw@elsewhere.example/", "https://elsewhere.example"},
    {"https://xmyproto.localhost/", "https://xmyproto.localhost"},
    {"myproto://localhost/page", "myproto://localhost"},
    {"myproto://localhost:8080/page", "myproto://localhost:8080"},
    {"qel://localhost/", "qel://localhost"},
    {"qel://localhost/index.html?x#y", "qel://localhost"},
    {"qelx://localhost/", "qelx://localhost"},
    {"qel:x", "null"},
    {"qel://elsewhere/", "qel://elsewhere"},
    {"qel://localhost:8080/", "qel://localhost:8080"},
};

const std::vector<Row> kRows = {
    // Origin: the application's scheme, host and port are local whatever the path; so are the
    // shell's own protocol and the registered custom protocols (names without regard to case).
    {kApp, "greet", Key::Run, not_found("greet")},
    {"https://norvela.com/", "greet", Key::Run, not_found("greet")},
    {"https://norvela.com/other/page.html?q=1#top", "greet", Key::Run, not_found("greet")},
    {"https://norvela.com:443/app", "greet", Key::Run, not_found("greet")},
    {"https://NORVELA.com/app", "greet", Key::Run, not_found("greet")},
    {"qel://localhost/", "greet", Key::Run, not_found("greet")},
    {"qel://localhost/index.html?x#y", "greet", Key::Run, not_found("greet")},
    {"QEL://localhost/", "greet", Key::Run, not_found("greet")},
    {"myproto://localhost/page", "greet", Key::Run, not_found("greet")},
    {"myproto://localhost:8080/page", "greet", Key::Run, not_found("greet")},
    {"MyProto://app/page", "greet", Key::Run, not_found("greet")},
    // ... and everything else is remote: the ".localhost" names over http(s) among them, as on
    // this platform whatever listens on the loopback answers them, not the shell.
    {"http://qel.localhost/", "greet", Key::Run, acl("greet")},
    {"https://qel.localhost/index.html", "greet", Key::Run, acl("greet")},
    {"http://qel.localhost:8080/", "greet", Key::Run, acl("greet")},
    {"http://myproto.localhost/page", "greet", Key::Run, acl("greet")},
    {"https://myproto.localhost/page", "greet", Key::Run, acl("greet")},
    {"http://localhost/", "greet", Key::Run, acl("greet")},
    {"qelx://localhost/", "greet", Key::Run, acl("greet")},
    // The shell's own protocol is local at its one address only.
    {"qel://elsewhere/", "greet", Key::Run, acl("greet")},
    {"qel://localhost:8080/", "greet", Key::Run, acl("greet")},
    {kOtherHost, "greet", Key::Run, acl("greet")},
    {"https://norvela.com:8443/app", "greet", Key::Run, acl("greet")},
    {"http://norvela.com/app", "greet", Key::Run, acl("greet")},
    {"https://app.norvela.com/app", "greet", Key::Run, acl("greet")},
    {"https://norvela.com.elsewhere.example/app", "greet", Key::Run, acl("greet")},
    {"https://user:pw@elsewhere.example/", "greet", Key::Run, acl("greet")},
    {"https://qel.localhost.elsewhere.example/", "greet", Key::Run, acl("greet")},
    {"https://xmyproto.localhost/", "greet", Key::Run, acl("greet")},
    {"ftp://myproto.localhost/", "greet", Key::Run, acl("greet")},
    // A document whose origin is opaque is no one's: its calls are dropped.
    {"file:///app", "greet", Key::Run, std::nullopt},
    {"about:blank", "greet", Key::Run, std::nullopt},
    {"qel:x", "greet", Key::Run, std::nullopt},

    // Group form, local and remote alike: refused before any group is looked up, whether the
    // group is registered, unregistered (tray) or unknown, and with no "|" at all.
    {kApp, "plugin:window|set_title", Key::Run, acl("plugin:window|set_title")},
    {kOtherHost, "plugin:window|set_title", Key::Run, acl("plugin:window|set_title")},
    {kApp, "plugin:path|resolve_directory", Key::Run, acl("plugin:path|resolve_directory")},
    {kApp, "plugin:tray|new", Key::Run, acl("plugin:tray|new")},
    {kOtherHost, "plugin:tray|new", Key::Run, acl("plugin:tray|new")},
    {kApp, "plugin:nosuchgroup|x", Key::Run, acl("plugin:nosuchgroup|x")},
    {kApp, "plugin:", Key::Run, acl("plugin:")},
    {kApp, "plugin:window", Key::Run, acl("plugin:window")},
    {kOtherHost, "plugin:", Key::Run, acl("plugin:")},
    // The data-channel fetch passes from any origin and is answered by its group; only the exact
    // command string passes.
    {kApp, "plugin:channel|fetch", Key::Run, "channel not found"},
    {kOtherHost, "plugin:channel|fetch", Key::Run, "channel not found"},
    {"http://norvela.com/", "plugin:channel|fetch", Key::Run, "channel not found"},
    {kApp, "plugin:channel|fetch|more", Key::Run, acl("plugin:channel|fetch|more")},
    {kApp, "plugin:channel|fetchx", Key::Run, acl("plugin:channel|fetchx")},
    {kApp, "plugin:channel|other", Key::Run, acl("plugin:channel|other")},
    {kApp, "plugin:channel", Key::Run, acl("plugin:channel")},
    // Strings that are not the group form are plain commands, shorter than "plugin:" included.
    {kApp, "plugin", Key::Run, not_found("plugin")},
    {kApp, "plugin|window|x", Key::Run, not_found("plugin|window|x")},
    {kApp, "Plugin:window|x", Key::Run, not_found("Plugin:window|x")},
    {kApp, " plugin:window|x", Key::Run, not_found(" plugin:window|x")},
    {kApp, "", Key::Run, not_found("")},
    {kOtherHost, "plugin", Key::Run, acl("plugin")},
    {kOtherHost, "", Key::Run, acl("")},

    // A call without the run's key gets no answer, whatever its command and origin.
    {kApp, "greet", Key::Wrong, std::nullopt},
    {kApp, "plugin:channel|fetch", Key::Wrong, std::nullopt},
    {kOtherHost, "plugin:window|set_title", Key::Wrong, std::nullopt},
    {kApp, "greet", Key::Missing, std::nullopt},
    {kOtherHost, "plugin:channel|fetch", Key::Missing, std::nullopt},
};

class PageCallTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(register_builtin_groups(registry_, {}).ok());
    }

    CallOutcome send(const std::string& page, const std::string& command, Key key) {
        return send_through(gate_, page, command, key);
    }

    CallOutcome send_through(const access::AccessGate& gate, const std::string& page,
                             const std::string& command, Key key) {
        DocumentTracker tracker(OriginRules{.base_address = base_, .custom_protocols = custom_protocols_});
        tracker.load_committed(page);
        const std::string& origin = kDocumentOrigins.at(page);
        const std::string call =
            origin + " " + origin + " " + nlohmann::json::array({command, nullptr}).dump();
        std::string text = call;
        if (key == Key::Run) {
            text = key_.text() + call;
        } else if (key == Key::Wrong) {
            // The run's key with its last digit changed: same length, one byte off.
            std::string wrong = key_.text();
            wrong.back() = wrong.back() == '0' ? '1' : '0';
            text = wrong + call;
        }
        const ChannelHost host{.key = key_,
                               .gate = GuardedGate(gate, gate_lock_),
                               .registry = registry_,
                               .builder_handler = handler_};
        return answer_page_message({.posted_text = text,
                                    .document = tracker.current(),
                                    .window_label = "main",
                                    .webview_label = "main"},
                                   host);
    }

    ChannelHost host() const {
        return ChannelHost{.key = key_, .gate = GuardedGate(gate_, gate_lock_),
                           .registry = registry_, .builder_handler = handler_};
    }

    DocumentTracker committed(const char* page) const {
        DocumentTracker tracker(OriginRules{.base_address = base_, .custom_protocols = {}});
        tracker.load_committed(page);
        return tracker;
    }

    InvokeKey key_ = InvokeKey::draw();
    url::Url base_ = *url::parse("https://norvela.com/");
    std::vector<std::string> custom_protocols_{"MyProto"};
    access::AccessGate gate_{{}, {}};
    mutable std::mutex gate_lock_;
    CommandRegistry registry_;
    CommandHandler handler_ = default_command_handler();
};

TEST_F(PageCallTest, DecisionTable) {
    for (const auto& row : kRows) {
        SCOPED_TRACE(std::string(row.page) + " | " + row.command);
        const auto outcome = send(row.page, row.command, row.key);
        if (!row.error) {
            EXPECT_TRUE(std::holds_alternative<DropCall>(outcome));
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<Reply>(outcome));
        const auto& reply = std::get<Reply>(outcome);
        ASSERT_TRUE(std::holds_alternative<ReplyError>(reply));
        EXPECT_EQ(std::get<ReplyError>(reply).text, *row.error);
    }
}

access::GrantEntry local_grant(std::vector<std::string> windows) {
    return {.scope_key = 0, .window_patterns = std::move(windows), .webview_patterns = {},
            .origin = access::LocalGrantOrigin{}};
}

access::GrantEntry remote_grant(std::string pattern) {
    return {.scope_key = 0, .window_patterns = {"*"}, .webview_patterns = {},
            .origin = access::RemoteGrantOrigin{.address_pattern = std::move(pattern)}};
}

access::AccessGate gate_with_grants(bool own_catalogue) {
    access::AccessGrants grants{
        .allowed_grants = {{"plugin:window|set_title", {local_grant({"main"})}},
                           {"plugin:window|set_size", {local_grant({"settings"})}},
                           {"plugin:window|close", {local_grant({"*"})}},
                           {"plugin:window|a|b", {local_grant({"*"})}},
                           {"plugin:window", {local_grant({"*"})}},
                           {"plugin:tray|new", {local_grant({"*"})}},
                           {"plugin:nosuchgroup|x", {local_grant({"*"})}},
                           {"hello", {local_grant({"*"})}},
                           {"greet", {remote_grant("https://elsewhere.example/*")}}},
        .denied_grants = {{"plugin:window|close", {local_grant({})}},
                          {"plugin:channel|fetch", {local_grant({})}}},
        .command_scopes = {},
        .global_scopes = {},
        .own_catalogue = own_catalogue};
    return access::AccessGate({}, std::move(grants));
}

// With grants in the gate, the calls they allow pass and meet the group or handler; a group that
// is not registered, or a command its group does not have, answers "not found".
TEST_F(PageCallTest, GrantedCallsTable) {
    const auto granted = gate_with_grants(false);
    const auto own = gate_with_grants(true);
    struct GrantRow {
        const access::AccessGate& gate;
        const char* page;
        const char* command;
        std::string error;
    };
    const GrantRow rows[] = {
        {granted, kApp, "plugin:window|set_title", not_found("set_title")},
        {granted, kOtherHost, "plugin:window|set_title", acl("plugin:window|set_title")},
        // Granted in another window only.
        {granted, kApp, "plugin:window|set_size", acl("plugin:window|set_size")},
        // A denial refuses whatever is allowed.
        {granted, kApp, "plugin:window|close", acl("plugin:window|close")},
        // The command is the text up to the next "|"; without "|" it is empty.
        {granted, kApp, "plugin:window|a|b", not_found("a")},
        {granted, kApp, "plugin:window", not_found("")},
        {granted, kApp, "plugin:tray|new", "plugin tray not found"},
        {granted, kApp, "plugin:nosuchgroup|x", "plugin nosuchgroup not found"},
        // The fetch needs no grant, so a denial does not take it away.
        {granted, kApp, "plugin:channel|fetch", "channel not found"},
        // A plain command granted to remote pages reaches the handler, which handles nothing.
        {granted, kOtherHost, "greet", not_found("greet")},
        {granted, "https://elsewhere.example.org/", "greet", acl("greet")},
        // With the own-catalogue flag, plain commands from local pages need a grant too.
        {own, kApp, "greet", acl("greet")},
        {own, kApp, "hello", not_found("hello")},
        {own, kOtherHost, "hello", acl("hello")},
        {granted, kApp, "greet", not_found("greet")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.page) + " | " + row.command +
                     (&row.gate == &own ? " | own catalogue" : ""));
        const auto outcome = send_through(row.gate, row.page, row.command, Key::Run);
        ASSERT_TRUE(std::holds_alternative<Reply>(outcome));
        const auto& reply = std::get<Reply>(outcome);
        ASSERT_TRUE(std::holds_alternative<ReplyError>(reply));
        EXPECT_EQ(std::get<ReplyError>(reply).text, row.error);
    }
}

TEST_F(PageCallTest, DropLinesNeverHoldTheKey) {
    // Neither the run's key nor a sent key that contains it reaches the line.
    const auto app = committed(kApp);
    for (const auto& sent :
         {std::string("0").append(key_.text()), key_.text().substr(1), std::string("short")}) {
        const auto text = sent + R"(https://norvela.com https://norvela.com ["greet",null])";
        const auto outcome = answer_page_message(
            {.posted_text = text, .document = app.current(), .window_label = "main",
             .webview_label = "main"},
            host());
        ASSERT_TRUE(std::holds_alternative<DropCall>(outcome));
        const auto& line = std::get<DropCall>(outcome).log_line;
        EXPECT_EQ(line.find(key_.text()), std::string::npos) << line;
        EXPECT_NE(line.find("invoke key did not match"), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos);
    }
}

// A call is answered only when it comes from the document the window holds: not before the first
// commit, not after an address the host cannot read, and not when it carries another document's
// origin (a page being navigated away from) - the fetch, which passes from anywhere, included.
TEST_F(PageCallTest, CallsFromADocumentTheWindowDoesNotHoldAreDropped) {
    struct Case {
        const char* what;
        std::optional<const char*> committed;  // absent: nothing committed
        const char* carried_origin;
        bool answered;
        const char* own_origin = nullptr;  // self.origin; the carried origin when null
        const char* line = nullptr;        // part of the drop line
    };
    const Case cases[] = {
        {"nothing committed", std::nullopt, "https://norvela.com", false},
        {"an address that is no URL", "not a url", "null", false},
        {"an empty address", "", "null", false},
        {"the held document", kApp, "https://norvela.com", true},
        {"the document before it", kApp, "https://elsewhere.example", false},
        {"another port", kApp, "https://norvela.com:8443", false},
        {"another scheme", kApp, "http://norvela.com", false},
        {"no origin at all", kApp, "", false},
        {"a remote document", kOtherHost, "https://elsewhere.example", true},
        {"the app, from a remote document", kOtherHost, "https://norvela.com", false},
        // Opaque origins match nothing, not even each other; nor does a document that a
        // sandbox made opaque at the application's own address.
        {"an opaque origin", "data:text/html,x", "null", false, nullptr, "origin is opaque"},
        {"an opaque origin claiming the app's", "data:text/html,x", "https://norvela.com", false,
         nullptr, "origin is opaque"},
        {"a sandboxed document", kApp, "https://norvela.com", false, "null", "origin is opaque"},
        {"a sandboxed remote document", kOtherHost, "https://elsewhere.example", false, "null",
         "origin is opaque"},
        {"the held document, not sandboxed", kApp, "https://norvela.com", true,
         "https://norvela.com"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DocumentTracker tracker(OriginRules{.base_address = base_, .custom_protocols = {}});
        if (c.committed) tracker.load_committed(*c.committed);
        const auto text = key_.text() + c.carried_origin + " " +
                          (c.own_origin != nullptr ? c.own_origin : c.carried_origin) +
                          R"( ["plugin:channel|fetch",null])";
        const auto outcome = answer_page_message(
            {.posted_text = text, .document = tracker.current(), .window_label = "main",
             .webview_label = "main"},
            host());
        if (!c.answered) {
            ASSERT_TRUE(std::holds_alternative<DropCall>(outcome));
            const auto& line = std::get<DropCall>(outcome).log_line;
            EXPECT_EQ(line.find("norvela"), std::string::npos) << line;
            EXPECT_EQ(line.find("elsewhere"), std::string::npos) << line;
            if (c.line != nullptr) {
                EXPECT_NE(line.find(c.line), std::string::npos) << line;
            }
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<Reply>(outcome));
        EXPECT_EQ(std::get<ReplyError>(std::get<Reply>(outcome)).text, "channel not found");
    }
}

// A group standing in for the data-channel group, which records whether the gate's lock was free
// while it ran.
class LockProbeGroup final : public CommandGroup {
public:
    explicit LockProbeGroup(std::mutex& lock) : lock_(lock) {}
    std::string_view name() const override { return "channel"; }
    Status<GroupSettingsError> initialise(const nlohmann::json&) override { return Unit{}; }
    std::optional<Reply> handle(std::string_view command, const nlohmann::json& args) override {
        lock_was_free = lock_.try_lock();
        if (lock_was_free) {
            lock_.unlock();
        }
        return ReplyValue{.value = {{"command", command}, {"args", args}}};
    }
    bool lock_was_free = false;

private:
    std::mutex& lock_;
};

TEST_F(PageCallTest, CommandsRunWithTheGateLockReleased) {
    CommandRegistry registry;
    auto probe = std::make_unique<LockProbeGroup>(gate_lock_);
    auto* group = probe.get();
    ASSERT_TRUE(registry.add(std::move(probe)).ok());
    bool handler_saw_free_lock = false;
    const CommandHandler handler = [&](std::string_view, const nlohmann::json&) -> std::optional<Reply> {
        handler_saw_free_lock = gate_lock_.try_lock();
        if (handler_saw_free_lock) {
            gate_lock_.unlock();
        }
        return ReplyValue{.value = "handled"};
    };
    const ChannelHost host{.key = key_, .gate = GuardedGate(gate_, gate_lock_), .registry = registry,
                           .builder_handler = handler};
    const auto app = committed(kApp);
    auto call = [&](const char* command) {
        const auto text = key_.text() + "https://norvela.com https://norvela.com " +
                          nlohmann::json::array({command, {{"id", 7}}}).dump();
        return answer_page_message({.posted_text = text, .document = app.current(),
                                    .window_label = "main", .webview_label = "main"},
                                   host);
    };

    const auto fetched = call("plugin:channel|fetch");
    EXPECT_TRUE(group->lock_was_free);
    // The group gets the command part of the string and the call's arguments.
    const auto& value = std::get<ReplyValue>(std::get<Reply>(fetched)).value;
    EXPECT_EQ(value, (nlohmann::json{{"command", "fetch"}, {"args", {{"id", 7}}}}));

    const auto handled = call("greet");
    EXPECT_TRUE(handler_saw_free_lock);
    EXPECT_EQ(std::get<ReplyValue>(std::get<Reply>(handled)).value, "handled");
}

}  // namespace
}  // namespace shell::channel
