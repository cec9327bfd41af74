#pragma once

// What the in-process backend tests share: running the main loop until something holds, and
// reading a webview's address and a page script's result.

#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <string>

namespace qel::backend_test {

// Runs the default main context until `done` holds or `limit` has passed; false on the limit.
bool run_until(const std::function<bool()>& done, std::chrono::milliseconds limit);

// The webview's current address, empty when it has none.
std::string uri_of(WebKitWebView* view);

// Runs `script` in the page's own world (as a page script) and gives its result as text, or
// "error: " and the engine's message.
std::string evaluate(WebKitWebView* view, const std::string& script);

}  // namespace qel::backend_test
