#include "shell/backend/page_channel.hpp"

#include <cstdio>
#include <optional>
#include <string_view>
#include <variant>

#include "shell/backend/shell_page_protocol.hpp"
#include "shell/support/gobject_ptr.hpp"
#include "shell/channel/page_call.hpp"
#include "shell/channel/reply_envelope.hpp"

namespace shell::backend {

namespace {

constexpr const char* kStateKey = "qel-page-channel";

// What the host knows of one webview: the address of the page it holds, as WebKit reported it
// when the page was committed (or moved within its own document), never as the page says.
struct WebviewChannel {
    std::shared_ptr<const PageChannelSetup> setup;
    std::string window_label;
    std::string webview_label;
    std::optional<std::string> page_address;
};

WebviewChannel* state_of(WebKitWebView* webview) {
    return static_cast<WebviewChannel*>(g_object_get_data(G_OBJECT(webview), kStateKey));
}

std::optional<std::string> current_uri(WebKitWebView* webview) {
    const gchar* uri = webkit_web_view_get_uri(webview);
    return uri != nullptr ? std::optional<std::string>(uri) : std::nullopt;
}

void on_load_changed(WebKitWebView* webview, WebKitLoadEvent event, gpointer) {
    WebviewChannel* state = state_of(webview);
    if (state != nullptr && event == WEBKIT_LOAD_COMMITTED) {
        state->page_address = current_uri(webview);
    }
}

// The webview's URI also changes while a navigation is still loading (for one the host started,
// WebKit names the address being loaded at once), and the page that can post messages then is
// still the old one. Only a change that keeps the origin - a move within the same document, as
// history.pushState or a fragment - is the page's own address changing; any other waits for the
// commit.
void on_uri_changed(WebKitWebView* webview, GParamSpec*, gpointer) {
    WebviewChannel* state = state_of(webview);
    if (state == nullptr || !state->page_address) return;
    const auto now = current_uri(webview);
    if (!now) return;
    const auto before = url::parse(*state->page_address);
    const auto after = url::parse(*now);
    if (before && after && before->origin_tuple() == after->origin_tuple()) {
        state->page_address = now;
    }
}

void answer(WebKitScriptMessageReply* reply, JSCValue* message, const channel::Reply& value) {
    const auto wire = channel::encode_reply(value);
    JSCContext* context = jsc_value_get_context(message);
    GObjectPtr<JSCValue> answer_value;
    if (wire.kind == channel::WireReply::Kind::ErrorText) {
        // From bytes, so that a NUL inside the text (commands are echoed) does not cut it short.
        GBytes* bytes = g_bytes_new(wire.text.data(), wire.text.size());
        answer_value = adopt(jsc_value_new_string_from_bytes(context, bytes));
        g_bytes_unref(bytes);
    } else {
        answer_value = adopt(jsc_value_new_from_json(context, wire.text.c_str()));
    }
    if (answer_value) {
        webkit_script_message_reply_return_value(reply, answer_value.get());
    }
}

// Runs on the main thread for every message the webview's pages post to the handler. Returning
// without replying releases the reply with no answer from the host: WebKit resolves the post with
// `undefined`, on which the bridge settles nothing.
gboolean on_script_message(WebKitUserContentManager*, JSCValue* message,
                           WebKitScriptMessageReply* reply, gpointer webview_pointer) {
    try {
        WebviewChannel* state = state_of(WEBKIT_WEB_VIEW(webview_pointer));
        if (state == nullptr) return TRUE;
        const PageChannelSetup& setup = *state->setup;
        // The bridge posts one string; any other value is not a call. The bytes keep their length,
        // NULs included.
        GBytes* bytes = jsc_value_is_string(message) ? jsc_value_to_string_as_bytes(message) : nullptr;
        const std::unique_ptr<GBytes, decltype(&g_bytes_unref)> held(bytes, &g_bytes_unref);
        std::optional<std::string_view> text;
        if (bytes != nullptr) {
            gsize size = 0;
            const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
            text = std::string_view(data == nullptr ? "" : data, size);
        }
        const channel::ChannelHost host{.key = setup.key,
                                        .base_address = setup.base_address,
                                        .custom_protocols = setup.custom_protocols,
                                        .gate = channel::GuardedGate(setup.gate, setup.gate_lock),
                                        .registry = setup.registry,
                                        .builder_handler = setup.builder_handler};
        const auto outcome = channel::answer_page_message(
            {.posted_text = text,
             .page_address = state->page_address
                                 ? std::optional<std::string_view>(*state->page_address)
                                 : std::nullopt,
             .window_label = state->window_label,
             .webview_label = state->webview_label},
            host);
        if (const auto* drop = std::get_if<channel::DropCall>(&outcome)) {
            std::fprintf(stderr, "%s\n", drop->log_line.c_str());
            return TRUE;
        }
        answer(reply, message, std::get<channel::Reply>(outcome));
    } catch (...) {
        // Nothing unwinds into WebKit: a call that failed this way is dropped.
    }
    return TRUE;
}

void free_state(gpointer state) { delete static_cast<WebviewChannel*>(state); }

}  // namespace

void attach_page_channel(WebKitWebView* webview, WebKitUserContentManager* content,
                         const std::string& window_label,
                         std::shared_ptr<const PageChannelSetup> setup) {
    const std::string script = channel::initialisation_script(setup->key, setup->freezing);
    auto* state = new WebviewChannel{.setup = std::move(setup),
                                     .window_label = window_label,
                                     .webview_label = window_label,
                                     .page_address = std::nullopt};
    g_object_set_data_full(G_OBJECT(webview), kStateKey, state, free_state);

    g_signal_connect(webview, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(webview, "notify::uri", G_CALLBACK(on_uri_changed), nullptr);

    // Not in the shell's own pages, which hold no bridge and no key.
    WebKitUserScript* bridge = webkit_user_script_new(
        script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
        nullptr, kShellPagePatterns);
    webkit_user_content_manager_add_script(content, bridge);
    webkit_user_script_unref(bridge);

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
