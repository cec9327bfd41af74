#include "launch_context/web_addresses.hpp"

#include <string>

#ifndef QEL_WEB_HOST
#error "QEL_WEB_HOST must name the maker's web host (set by the build)"
#endif

namespace qel {

constinit const std::string_view kWebHost = QEL_WEB_HOST;
constinit const std::string_view kFrontendAddressText = "https://" QEL_WEB_HOST "/";
constinit const std::string_view kPageAddressText = "https://" QEL_WEB_HOST "/app";

std::string AddressParseError::debug_text() const {
    return "\"" + text + "\" is not a valid URL";
}

shell::Result<shell::url::Url, AddressParseError> parse_address(std::string_view text) {
    auto parsed = shell::url::parse(text);
    if (!parsed) {
        return shell::Failure{AddressParseError{.text = std::string(text)}};
    }
    return std::move(*parsed);
}

}  // namespace qel
