// The document a webview holds, from sequences of the engine's events as the backend feeds them.

#include "shell/channel/document_tracker.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shell::channel {
namespace {

struct Event {
    enum class Kind { Committed, AddressChanged, ProvisionalFailed, ProcessGone } kind;
    std::string address;
};

Event committed(std::string address) { return {Event::Kind::Committed, std::move(address)}; }
Event address(std::string address) { return {Event::Kind::AddressChanged, std::move(address)}; }
const Event kFailed{Event::Kind::ProvisionalFailed, {}};
const Event kGone{Event::Kind::ProcessGone, {}};

struct Held {
    std::string address;
    std::string origin_text;
    bool local;
};

struct Row {
    const char* what;
    std::vector<Event> events;
    std::optional<Held> held;  // absent: no document
};

constexpr const char* kApp = "https://norvela.com/app";
constexpr const char* kOther = "https://other.test/page";

const std::vector<Row> kRows = {
    {"nothing committed yet", {}, std::nullopt},
    {"the address of a load not yet committed", {address(kApp)}, std::nullopt},
    {"the application page", {committed(kApp)}, Held{kApp, "https://norvela.com", true}},
    {"a remote page", {committed(kOther)}, Held{kOther, "https://other.test", false}},
    // A redirect names each address on the way; only the commit moves the document.
    {"a redirect under way",
     {committed(kOther), address("https://short.example/go"), address(kApp)},
     Held{kOther, "https://other.test", false}},
    {"a redirect's end",
     {committed(kOther), address("https://short.example/go"), address(kApp), committed(kApp)},
     Held{kApp, "https://norvela.com", true}},
    // Moves within the same document.
    {"pushState", {committed(kApp), address("https://norvela.com/app/day/3?x=1")},
     Held{"https://norvela.com/app/day/3?x=1", "https://norvela.com", true}},
    {"a fragment", {committed(kOther), address("https://other.test/page#top")},
     Held{"https://other.test/page#top", "https://other.test", false}},
    // A remote page sending the window to the app page stays itself until that commits.
    {"a remote page navigating to the app", {committed(kOther), address(kApp)},
     Held{kOther, "https://other.test", false}},
    {"the app navigating to another port", {committed(kApp), address("https://norvela.com:8443/")},
     Held{kApp, "https://norvela.com", true}},
    // Documents without an origin of their own address.
    {"about:blank", {committed(kApp), committed("about:blank")},
     Held{"about:blank", "null", false}},
    {"a data: document", {committed("data:text/html,<p>x")},
     Held{"data:text/html,<p>x", "null", false}},
    {"a data: document never moves", {committed("data:text/html,a"), address("data:text/html,a#b")},
     Held{"data:text/html,a", "null", false}},
    {"a blob: document of the app's", {committed("blob:https://norvela.com/0b7e")},
     Held{"blob:https://norvela.com/0b7e", "https://norvela.com", false}},
    // The shell's own protocol is local; a ".localhost" name over http(s) is not.
    {"the local protocol", {committed("qel://localhost/index.html")},
     Held{"qel://localhost/index.html", "qel://localhost", true}},
    {"qel.localhost over http", {committed("http://qel.localhost/")},
     Held{"http://qel.localhost/", "http://qel.localhost", false}},
    {"a custom protocol", {committed("myproto://files/a")},
     Held{"myproto://files/a", "myproto://files", true}},
    {"a custom protocol with a port", {committed("myproto://files:8080/a")},
     Held{"myproto://files:8080/a", "myproto://files:8080", true}},
    // Only "qel://localhost" is the local protocol's address.
    {"a qel: address without a host", {committed("qel:x")}, Held{"qel:x", "null", false}},
    {"the local protocol at another host", {committed("qel://elsewhere/index.html")},
     Held{"qel://elsewhere/index.html", "qel://elsewhere", false}},
    {"the local protocol with a port", {committed("qel://localhost:8080/")},
     Held{"qel://localhost:8080/", "qel://localhost:8080", false}},
    // A failed provisional load leaves the held document; WebKit puts its address back.
    {"a failed load", {committed(kApp), address(kOther), kFailed},
     Held{kApp, "https://norvela.com", true}},
    {"a failed load, address put back", {committed(kApp), address(kOther), kFailed, address(kApp)},
     Held{kApp, "https://norvela.com", true}},
    {"a failed load from a remote page", {committed(kOther), address(kApp), kFailed, address(kOther)},
     Held{kOther, "https://other.test", false}},
    // Back and forward commit the page they reach (from the back/forward cache too).
    {"back to the app", {committed(kApp), committed(kOther), committed(kApp)},
     Held{kApp, "https://norvela.com", true}},
    {"forward to the remote page", {committed(kApp), committed(kOther), committed(kApp), committed(kOther)},
     Held{kOther, "https://other.test", false}},
    {"back within the document",
     {committed(kApp), address("https://norvela.com/app#a"), address(kApp)},
     Held{kApp, "https://norvela.com", true}},
    // A web process that is gone holds no document until the next commit.
    {"the web process crashed", {committed(kApp), kGone}, std::nullopt},
    {"an address after the crash", {committed(kApp), kGone, address(kApp)}, std::nullopt},
    {"reloaded after the crash", {committed(kApp), kGone, committed(kApp)},
     Held{kApp, "https://norvela.com", true}},
    {"an address the host cannot read", {committed(kApp), committed("http://[::1")}, std::nullopt},
};

TEST(DocumentTracker, EventSequences) {
    const url::Url base = *url::parse("https://norvela.com/");
    const std::vector<std::string> custom{"MyProto"};
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.what);
        DocumentTracker tracker(OriginRules{.base_address = base, .custom_protocols = custom});
        for (const auto& event : row.events) {
            switch (event.kind) {
            case Event::Kind::Committed: tracker.load_committed(event.address); break;
            case Event::Kind::AddressChanged: tracker.address_changed(event.address); break;
            case Event::Kind::ProvisionalFailed: tracker.provisional_load_failed(); break;
            case Event::Kind::ProcessGone: tracker.web_process_gone(); break;
            }
        }
        const TrackedDocument* document = tracker.current();
        if (!row.held) {
            EXPECT_EQ(document, nullptr) << document->address;
            continue;
        }
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->address, row.held->address);
        EXPECT_EQ(document->origin_text, row.held->origin_text);
        EXPECT_EQ(std::holds_alternative<access::LocalOrigin>(document->origin), row.held->local);
        if (const auto* remote = std::get_if<access::RemoteOrigin>(&document->origin)) {
            // A remote origin carries the document's address now, for grants that match on it.
            EXPECT_EQ(remote->address.href(), url::parse(row.held->address)->href());
        }
    }
}

}  // namespace
}  // namespace shell::channel
