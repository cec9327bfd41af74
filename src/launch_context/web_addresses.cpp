/*
 * Defines the host-derived address constants at compile time and wraps the URL parser so that a
 * failure also carries the text that failed.
 */
#include "launch_context/web_addresses.hpp"

#include <string>

#ifndef QEL_WEB_HOST
#error "QEL_WEB_HOST must name the maker's web host (set by the build)"
#endif

namespace qel {

// QEL_WEB_HOST must expand to a string literal, because the next two lines join it to others by
// adjacent-literal concatenation; constinit makes all three ready before any dynamic
// initialisation.
constinit const std::string_view kWebHost = QEL_WEB_HOST;
constinit const std::string_view kFrontendAddressText = "https://" QEL_WEB_HOST "/";
constinit const std::string_view kPageAddressText = "https://" QEL_WEB_HOST "/app";

std::string AddressParseError::debug_text() const {
    return "the address \"" + text + "\" does not parse: " + reason.debug_text();
}

// On failure the reason is moved out of the parser's result and paired with a copy of the text.
shell::Result<shell::url::Url, AddressParseError> parse_address(std::string_view text) {
    auto parsed = shell::url::parse_or_error(text);
    if (!parsed) {
        return shell::Failure{
            AddressParseError{.text = std::string(text), .reason = std::move(parsed).error()}};
    }
    return std::move(parsed).value();
}

}  // namespace qel
