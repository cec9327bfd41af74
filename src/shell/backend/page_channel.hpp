#pragma once

// Connects webviews to the page channel: the bridge script at document start of every top-level
// page, and WebKitGTK's reply-capable script-message handler, whose messages go down the channel's
// road (key, origin, access decision, command) and whose answers go back to the page.

#include <webkit2/webkit2.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/access/access_gate.hpp"
#include "shell/channel/bridge_script.hpp"
#include "shell/channel/command_handler.hpp"
#include "shell/channel/command_registry.hpp"
#include "shell/channel/invoke_key.hpp"
#include "shell/url/url.hpp"

namespace shell::backend {

// What every connected webview answers with. The references are to the shell's application
// record and command groups, which live until the process ends.
struct PageChannelSetup {
    const channel::InvokeKey& key;
    url::Url base_address;
    std::vector<std::string> custom_protocols;
    const access::AccessGate& gate;
    std::mutex& gate_lock;
    const channel::CommandRegistry& registry;
    channel::CommandHandler builder_handler;
    channel::PrototypeFreezing freezing;
};

// Adds the page scripts (the initialisation script, then each of `global_scripts`, in the order
// channel::page_scripts gives) and the message handler to `content`, the user content manager of
// `webview` alone, and follows the documents `webview` commits. Call before the webview loads
// anything. Everything it connects is released with the webview; it keeps nothing per call.
void attach_page_channel(WebKitWebView* webview, WebKitUserContentManager* content,
                         const std::string& window_label,
                         const std::optional<std::vector<std::string>>& global_scripts,
                         std::shared_ptr<const PageChannelSetup> setup);

}  // namespace shell::backend
