#pragma once

// What a window does with a page's request for a new window (a `target="_blank"` link,
// `window.open`): the shell opens no window of its own for it, so no page of another site ever
// runs in a window of the shell's (where the bridge is). An http or https address goes to the
// user's default browser; anything else is refused with one line on standard error that names
// the scheme only (the rest of an address may hold what its page wants kept: tokens, names).

#include <string>
#include <string_view>
#include <variant>

namespace shell::window {

struct OpenInBrowser {
    std::string address;  // the parsed address, serialised again
};

struct RefuseNewWindow {
    std::string log_line;
};

using NewWindowDecision = std::variant<OpenInBrowser, RefuseNewWindow>;

// `requested` is the address of the request as the engine gives it (possibly empty).
[[nodiscard]] NewWindowDecision decide_new_window(std::string_view window_label,
                                                  std::string_view requested);

}  // namespace shell::window
