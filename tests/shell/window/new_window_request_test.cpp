/*
 * Checks that decide_new_window sends the http and https addresses in the table to the browser in
 * a normalized form. Every other scheme shown, and any address that fails to parse, is refused
 * with a log line naming the window and the scheme.
 */
#include "shell/window/new_window_request.hpp"

#include <gtest/gtest.h>

namespace shell::window {
namespace {

TEST(NewWindowRequest, WebAddressesGoToTheBrowserEverythingElseIsRefusedByScheme) {
    struct Row {
        const char* requested;
        const char* opened;    // nullptr: refused
        const char* log_line;  // when refused
    };
    // The second row shows normalization: scheme and host are lowercased, the default port 80 is
    // dropped, and a/../b collapses to /b. The first row keeps its query and fragment. Both the
    // empty string and a host containing a space count as unparsable.
    const Row rows[] = {
        {"https://meet.example/room?id=42#x", "https://meet.example/room?id=42#x", nullptr},
        {"HTTP://Docs.Example:80/a/../b", "http://docs.example/b", nullptr},
        {"file:///etc/passwd",  nullptr,
         "window \"main\": a new window was requested for a file: address; refused"},
        {"javascript:alert(document.cookie)", nullptr,
         "window \"main\": a new window was requested for a javascript: address; refused"},
        {"mailto:someone@example.org?subject=secret", nullptr,
         "window \"main\": a new window was requested for a mailto: address; refused"},
        {"about:blank", nullptr,
         "window \"main\": a new window was requested for a about: address; refused"},
        {"qel://localhost/index.html", nullptr,
         "window \"main\": a new window was requested for a qel: address; refused"},
        {"", nullptr,
         "window \"main\": a new window was requested for an address that does not parse; refused"},
        {"https://exa mple.org/", nullptr,
         "window \"main\": a new window was requested for an address that does not parse; refused"},
    };
    for (const Row& row : rows) {
        const auto decision = decide_new_window("main", row.requested);
        // A null opened column marks a row that must be refused. ASSERT_NE ends the test before a
        // null variant pointer could be dereferenced, and streaming the requested address names
        // the failing row.
        if (row.opened != nullptr) {
            const auto* open = std::get_if<OpenInBrowser>(&decision);
            ASSERT_NE(open, nullptr) << row.requested;
            EXPECT_EQ(open->address, row.opened);
        } else {
            const auto* refused = std::get_if<RefuseNewWindow>(&decision);
            ASSERT_NE(refused, nullptr) << row.requested;
            EXPECT_EQ(refused->log_line, row.log_line);
        }
    }
}

}  // namespace
}  // namespace shell::window
