// Fuzzes the road of a page call: invoke key, page address and command string (or a raw message
// text). Invariant: nothing refused ever reaches a command group or the builder's handler, and
// nothing crashes. Every group name the shell knows, the tray's included, is served by a recording
// group here, so any call that got through to a group is seen.

#include "shell/channel/data_channel_group.hpp"
#include "shell/channel/document_tracker.hpp"
#include "shell/channel/page_call.hpp"
#include "shell/settings/local_protocol.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

namespace {

using namespace shell::channel;

struct Dispatch {
    bool happened = false;
    std::string group;
    std::string command;
};

class RecordingGroup final : public CommandGroup {
public:
    RecordingGroup(std::string name, Dispatch& seen) : name_(std::move(name)), seen_(seen) {}
    std::string_view name() const override { return name_; }
    shell::Status<GroupSettingsError> initialise(const nlohmann::json&) override {
        return shell::Unit{};
    }
    std::optional<Reply> handle(std::string_view command, const nlohmann::json&) override {
        seen_ = {.happened = true, .group = name_, .command = std::string(command)};
        return ReplyValue{.value = "ran"};
    }

private:
    std::string name_;
    Dispatch& seen_;
};

struct Host {
    Host() {
        for (const char* name : {"path", "event", "window", "webview", "app", "resources", "image",
                                 "menu", "channel", "tray", ""}) {
            (void)registry.add(std::make_unique<RecordingGroup>(name, seen));
        }
    }
    InvokeKey key = InvokeKey::draw();
    shell::url::Url base = *shell::url::parse("https://norvela.com/");
    shell::access::AccessGate gate{{}, {}};
    std::mutex lock;
    CommandRegistry registry;
    Dispatch seen;
    CommandHandler handler = [this](std::string_view command,
                                    const nlohmann::json&) -> std::optional<Reply> {
        seen = {.happened = true, .group = "(builder)", .command = std::string(command)};
        return ReplyValue{.value = "ran"};
    };
};

Host& host() {
    static Host instance;
    return instance;
}

// Local by the origin's tuple, not by the components the shell compares: a second opinion.
bool local_page(std::string_view address) {
    const auto page = shell::url::parse(address);
    if (!page) {
        return false;
    }
    // The shell's own protocol answers at qel://localhost only, with no port.
    return page->origin_tuple() == host().base.origin_tuple() ||
           (page->scheme() == shell::settings::kLocalProtocolScheme &&
            page->hostname() == "localhost" && page->port().empty());
}

[[noreturn]] void broken(const char* what, const std::string& command) {
    std::fprintf(stderr, "invariant broken: %s (command of %zu bytes)\n", what, command.size());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& h = host();
    FuzzedDataProvider input(data, size);
    const auto mode = input.ConsumeIntegralInRange<int>(0, 3);
    const std::string page = input.ConsumeBool() ? "https://norvela.com/" + input.ConsumeRandomLengthString(64)
                                                 : input.ConsumeRandomLengthString(128);
    std::optional<std::string> text;
    std::string command;
    bool run_key = false;
    if (mode == 3) {
        // A raw message, as a page script could post anything; now and then not a string at all.
        if (!input.ConsumeBool()) text = input.ConsumeRemainingBytesAsString();
    } else {
        command = input.ConsumeRandomLengthString(256);
        std::string key = mode == 0 ? h.key.text() : input.ConsumeRandomLengthString(40);
        if (mode == 2 && !key.empty()) {
            key[0] = h.key.text()[0];  // near misses keep the run key's first digit
        }
        // The bridge's document origin, or now and then another one.
        const std::string origin = input.ConsumeBool() ? "https://norvela.com"
                                                       : input.ConsumeRandomLengthString(32);
        text = key + origin + " " + origin + " " + nlohmann::json::array({command, nullptr})
                         .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        run_key = text->substr(0, 32) == h.key.text();
    }

    const ChannelHost channel{.key = h.key, .gate = GuardedGate(h.gate, h.lock),
                              .registry = h.registry, .builder_handler = h.handler};
    DocumentTracker tracker(OriginRules{.base_address = h.base, .custom_protocols = {}});
    tracker.load_committed(page);
    h.seen = {};
    const auto outcome = answer_page_message(
        {.posted_text = text ? std::optional<std::string_view>(*text) : std::nullopt,
         .document = tracker.current(), .window_label = "main", .webview_label = "main"},
        channel);

    if (const auto* drop = std::get_if<DropCall>(&outcome)) {
        if (h.seen.happened) {
            broken("a dropped call ran a command", command);
        }
        if (drop->log_line.find(h.key.text()) != std::string::npos) {
            broken("a drop line holds the key", command);
        }
        return 0;
    }
    if (mode != 3 && !run_key) {
        broken("a call without the run's key was answered", command);
    }
    if (!h.seen.happened) {
        return 0;
    }
    // The only things that may run with no grants: the exact fetch, on the data-channel group, and
    // plain commands from local pages, on the builder's handler.
    // What the host had to read the command from: after the key, the document's origin and its own
    // origin, each ended by a space, [command, args]; and only from the document the window holds,
    // whose origin is not opaque.
    const auto space = text && text->size() >= 32 ? text->find(' ', 32) : std::string::npos;
    const auto second = space == std::string::npos ? space : text->find(' ', space + 1);
    if (second == std::string::npos || tracker.current() == nullptr ||
        text->substr(32, space - 32) != tracker.current()->origin_text ||
        tracker.current()->origin_text == "null" ||
        text->substr(space + 1, second - space - 1) == "null") {
        broken("a call from a document the window does not hold ran a command", command);
    }
    const nlohmann::json sent = nlohmann::json::parse(text->substr(second + 1), nullptr, false);
    const std::string sent_command =
        sent.is_array() && sent.size() == 2 && sent[0].is_string() ? sent[0].get<std::string>() : "";
    const bool fetch = sent_command == kDataChannelFetchCommand && h.seen.group == "channel" &&
                       h.seen.command == "fetch";
    const bool local_plain = !sent_command.starts_with("plugin:") && h.seen.group == "(builder)" &&
                             h.seen.command == sent_command && local_page(page);
    if (!fetch && !local_plain) {
        broken("a refused call ran a command", sent_command);
    }
    return 0;
}
