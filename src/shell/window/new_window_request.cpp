/*
 * Decides what happens to a page's request for a new window by parsing the requested address. An
 * address that does not parse, or whose scheme is not http or https, is refused with a log line
 * naming at most the scheme. Otherwise the parsed address, serialised again, goes to the default
 * browser.
 */
#include "shell/window/new_window_request.hpp"

#include "shell/url/url.hpp"

namespace shell::window {

NewWindowDecision decide_new_window(std::string_view window_label, std::string_view requested) {
    const std::string head = "window \"" + std::string(window_label) + "\": ";
    const auto parsed = url::parse(requested);
    if (!parsed) {
        return RefuseNewWindow{head + "a new window was requested for an address that does not "
                                      "parse; refused"};
    }
    if (parsed->scheme() != "http" && parsed->scheme() != "https") {
        return RefuseNewWindow{head + "a new window was requested for a " + parsed->scheme() +
                               ": address; refused"};
    }
    return OpenInBrowser{parsed->href()};
}

}  // namespace shell::window
