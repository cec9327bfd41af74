#pragma once

// The scripts the shell runs at the start of every top-level page of its webviews: the page
// bridge, which gives the page its one way to call the host, preceded by the prototype-freezing
// statement when the settings ask for it, then the global scripts.
//
// The bridge defines `window.__QEL__.invoke(command, args)`, which returns a Promise that
// resolves with the host's answer or rejects with the host's error text as a plain string. The
// run's invoke key lives only inside the bridge's closure and travels with each call.

#include "shell/channel/invoke_key.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell::channel {

// The name under which the host registers its script-message handler
// (`window.webkit.messageHandlers.qel`).
inline constexpr std::string_view kMessageHandlerName = "qel";
inline constexpr std::string_view kPrototypeFreezingStatement = "Object.freeze(Object.prototype)";

enum class PrototypeFreezing { No, Yes };

// The bridge with `key` built in, headed by the prototype-freezing statement when `freezing` is Yes.
[[nodiscard]] std::string initialisation_script(const InvokeKey& key, PrototypeFreezing freezing);

// Every script to inject at document start, in order: the initialisation script, then a copy of
// each global script when there are any.
[[nodiscard]] std::vector<std::string> page_scripts(
    const InvokeKey& key, PrototypeFreezing freezing,
    const std::optional<std::vector<std::string>>& global_scripts);

}  // namespace shell::channel
