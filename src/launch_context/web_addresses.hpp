#pragma once

// The maker's web host (the build setting QEL_WEB_HOST) and the two addresses named after it.

#include <string>
#include <string_view>

#include "shell/support/result.hpp"
#include "shell/url/url.hpp"

namespace qel {

// The host, optionally with ":" and a port, as configured.
extern const std::string_view kWebHost;
// "https://" + host + "/": the application's base address.
extern const std::string_view kFrontendAddressText;
// "https://" + host + "/app": the page the main window shows.
extern const std::string_view kPageAddressText;

// A compiled-in address that the URL parser rejected, and the parser's reason. The text is named
// in the report: it is a constant of the build and carries no credentials.
struct AddressParseError {
    std::string text;
    shell::url::ParseError reason;
    [[nodiscard]] std::string debug_text() const;
};

// `text` parsed as an absolute URL, with no base.
[[nodiscard]] shell::Result<shell::url::Url, AddressParseError> parse_address(std::string_view text);

}  // namespace qel
