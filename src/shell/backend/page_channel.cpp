#include "shell/backend/page_channel.hpp"

#include <optional>
#include <string_view>
#include <variant>

#include "shell/backend/shell_page_protocol.hpp"
#include "shell/channel/call_message.hpp"
#include "shell/channel/document_tracker.hpp"
#include "shell/channel/drop_line_limit.hpp"
#include "shell/channel/page_call.hpp"
#include "shell/channel/reply_envelope.hpp"
#include "shell/runtime/backtrace.hpp"
#include "shell/runtime/callback_guard.hpp"
#include "shell/support/gobject_ptr.hpp"

namespace shell::backend {

namespace {

constexpr const char* kStateKey = "qel-page-channel";

// What the host knows of one webview: the document its top frame holds, tracked from WebKit's
// signals, never from what a page says.
struct WebviewChannel {
    explicit WebviewChannel(std::shared_ptr<const PageChannelSetup> shared, std::string label)
        : setup(std::move(shared)),
          window_label(label),
          webview_label(std::move(label)),
          tracker(channel::OriginRules{.base_address = setup->base_address,
                                       .custom_protocols = setup->custom_protocols}) {}
    std::shared_ptr<const PageChannelSetup> setup;
    std::string window_label;
    std::string webview_label;
    channel::DocumentTracker tracker;
};

WebviewChannel* state_of(WebKitWebView* webview) {
    return static_cast<WebviewChannel*>(g_object_get_data(G_OBJECT(webview), kStateKey));
}

void on_load_changed(WebKitWebView* webview, WebKitLoadEvent event, gpointer) {
    runtime::guard_callback([&] {
        WebviewChannel* state = state_of(webview);
        const gchar* uri = webkit_web_view_get_uri(webview);
        if (state == nullptr || event != WEBKIT_LOAD_COMMITTED) return;
        if (uri == nullptr) {
            state->tracker.web_process_gone();
        } else {
            state->tracker.load_committed(uri);
        }
    });
}

void on_uri_changed(WebKitWebView* webview, GParamSpec*, gpointer) {
    runtime::guard_callback([&] {
        WebviewChannel* state = state_of(webview);
        const gchar* uri = webkit_web_view_get_uri(webview);
        if (state != nullptr && uri != nullptr) state->tracker.address_changed(uri);
    });
}

gboolean on_load_failed(WebKitWebView* webview, WebKitLoadEvent event, gchar*, GError*, gpointer) {
    runtime::guard_callback([&] {
        WebviewChannel* state = state_of(webview);
        if (state != nullptr && event == WEBKIT_LOAD_STARTED) state->tracker.provisional_load_failed();
    });
    return FALSE;  // the window's own handler decides what the window shows
}

void on_web_process_terminated(WebKitWebView* webview, WebKitWebProcessTerminationReason, gpointer) {
    runtime::guard_callback([&] {
        if (WebviewChannel* state = state_of(webview)) state->tracker.web_process_gone();
    });
}

void answer(WebKitScriptMessageReply* reply, JSCValue* message, const channel::Reply& value) {
    const std::string text = channel::encode_reply(value);
    JSCContext* context = jsc_value_get_context(message);
    GObjectPtr<JSCValue> answer_value;
    if (text.find('\0') == std::string::npos) {
        answer_value = adopt(jsc_value_new_string(context, text.c_str()));
    } else {
        // From bytes, so that a NUL inside the text (commands are echoed) does not cut it short.
        GBytes* bytes = g_bytes_new_static(text.data(), text.size());
        answer_value = adopt(jsc_value_new_string_from_bytes(context, bytes));
        g_bytes_unref(bytes);
    }
    if (answer_value) webkit_script_message_reply_return_value(reply, answer_value.get());
}

// The posted string's length in UTF-16 code units, read without copying the string; a string of
// more units than the byte bound has more UTF-8 bytes than it too.
bool longer_than_bound(JSCValue* message) {
    auto length = adopt(jsc_value_object_get_property(message, "length"));
    return length == nullptr || !jsc_value_is_number(length.get()) ||
           jsc_value_to_double(length.get()) > static_cast<double>(channel::kMaxCallMessageBytes);
}

// Drop lines are best effort: a standard error that is closed or whose reader went away loses
// them (SIGPIPE is ignored from start-up on), and nothing else happens. A flood of dropped
// messages writes a few lines per second per reason and a count of the rest; the limit is the
// process's, shared by every webview, and lives until the process ends.
struct DropLines {
    channel::DropLineLimit limit;
    guint flush_timer = 0;
};

DropLines& drop_lines() {
    static DropLines* lines = new DropLines();  // never destroyed: a timer may still refer to it
    return *lines;
}

void write_lines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) runtime::write_to_stderr(line + "\n");
}

void arm_flush(DropLines& lines);

gboolean on_flush_due(gpointer) {
    runtime::guard_callback([] {
        DropLines& lines = drop_lines();
        lines.flush_timer = 0;
        write_lines(lines.limit.flush(channel::DropLineLimit::Clock::now()));
        arm_flush(lines);
    });
    return G_SOURCE_REMOVE;
}

// Comes back for the count of what was left out once its window is over, in case no further
// drop comes to say it.
void arm_flush(DropLines& lines) {
    if (lines.flush_timer != 0) return;
    const auto next = lines.limit.next_flush(channel::DropLineLimit::Clock::now());
    if (!next) return;
    lines.flush_timer = g_timeout_add(static_cast<guint>(next->count()) + 1, &on_flush_due, nullptr);
}

void write_drop_line(const std::string& line) {
    DropLines& lines = drop_lines();
    write_lines(lines.limit.drop(line, channel::DropLineLimit::Clock::now()));
    arm_flush(lines);
}

void handle_message(WebKitWebView* webview, JSCValue* message, WebKitScriptMessageReply* reply) {
    WebviewChannel* state = state_of(webview);
    if (state == nullptr) return;
    const PageChannelSetup& setup = *state->setup;
    const channel::ChannelHost host{.key = setup.key,
                                    .gate = channel::GuardedGate(setup.gate, setup.gate_lock),
                                    .registry = setup.registry,
                                    .builder_handler = setup.builder_handler};
    channel::PageMessage page_message{.posted_text = std::nullopt,
                                      .document = state->tracker.current(),
                                      .window_label = state->window_label,
                                      .webview_label = state->webview_label};
    // The bridge posts one string; any other value is not a call. The size is checked before the
    // text is copied out of the engine; the bytes keep their length, NULs included.
    std::unique_ptr<GBytes, decltype(&g_bytes_unref)> held(nullptr, &g_bytes_unref);
    if (jsc_value_is_string(message)) {
        if (longer_than_bound(message)) {
            // Its own text: the engine's length is in UTF-16 code units, not in bytes.
            write_drop_line("page channel: dropped a message that is not a call: the string is "
                            "longer than " + std::to_string(channel::kMaxCallMessageBytes) +
                            " characters");
            return;
        }
        held.reset(jsc_value_to_string_as_bytes(message));
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(held.get(), &size));
        page_message.posted_text = std::string_view(data == nullptr ? "" : data, size);
    }
    const auto outcome = channel::answer_page_message(page_message, host);
    if (const auto* drop = std::get_if<channel::DropCall>(&outcome)) {
        write_drop_line(drop->log_line);
        return;
    }
    answer(reply, message, std::get<channel::Reply>(outcome));
}

// Runs on the main thread for every message the webview's pages post to the handler. Returning
// without replying releases the reply with no answer from the host: WebKit resolves the post with
// `undefined`, on which the bridge settles nothing.
gboolean on_script_message(WebKitUserContentManager*, JSCValue* message,
                           WebKitScriptMessageReply* reply, gpointer webview) {
    runtime::guard_callback([&] { handle_message(WEBKIT_WEB_VIEW(webview), message, reply); });
    return TRUE;
}

void free_state(gpointer state) { delete static_cast<WebviewChannel*>(state); }

}  // namespace

void attach_page_channel(WebKitWebView* webview, WebKitUserContentManager* content,
                         const std::string& window_label,
                         const std::optional<std::vector<std::string>>& global_scripts,
                         std::shared_ptr<const PageChannelSetup> setup) {
    const auto scripts = channel::page_scripts(setup->key, setup->freezing, global_scripts);
    auto* state = new WebviewChannel(std::move(setup), window_label);
    g_object_set_data_full(G_OBJECT(webview), kStateKey, state, free_state);

    g_signal_connect(webview, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(webview, "notify::uri", G_CALLBACK(on_uri_changed), nullptr);
    g_signal_connect(webview, "load-failed", G_CALLBACK(on_load_failed), nullptr);
    g_signal_connect(webview, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                     nullptr);

    // In the order page_scripts gives: the initialisation script (the bridge) first, so that it
    // takes the built-ins before any other script runs, then the global scripts. None of them runs
    // in the shell's own pages, which hold no bridge and no key.
    for (const std::string& source : scripts) {
        WebKitUserScript* script = webkit_user_script_new(
            source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, kShellPagePatterns);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
    }

    // Connected before the handler is registered, so that no message can come in unheard; tied
    // to the webview, whose state the handler reads.
    const std::string signal = "script-message-with-reply-received::" +
                               std::string(channel::kMessageHandlerName);
    g_signal_connect_object(content, signal.c_str(), G_CALLBACK(on_script_message), webview,
                            static_cast<GConnectFlags>(0));
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content, std::string(channel::kMessageHandlerName).c_str(), nullptr);
}

}  // namespace shell::backend
