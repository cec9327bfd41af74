#pragma once

// What a window shows.

#include <string>
#include <string_view>
#include <variant>

#include "shell/url/url.hpp"

namespace shell::settings {

// An absolute "http" or "https" address; the webview loads it unchanged.
struct ExternalUrl {
    url::Url url{};
    friend bool operator==(const ExternalUrl&, const ExternalUrl&) = default;
};

// A page of the application's own content, resolved against the base address
// (see base_address.hpp).
struct AppPath {
    std::string path{};
    friend bool operator==(const AppPath&, const AppPath&) = default;
};

// An absolute address of any scheme other than "http" and "https", served by a custom protocol.
struct CustomProtocolUrl {
    url::Url url{};
    friend bool operator==(const CustomProtocolUrl&, const CustomProtocolUrl&) = default;
};

using PageSource = std::variant<ExternalUrl, AppPath, CustomProtocolUrl>;

// The page a window shows when its page source is left out.
inline constexpr std::string_view kDefaultAppPath = "index.html";

// Tells the kind of a page source given as text: text that parses as an absolute URL is an
// external address when its scheme is exactly "http" or "https" and a custom-protocol address
// otherwise; text that does not parse is an app path.
[[nodiscard]] PageSource page_source_from_text(std::string_view text);

}  // namespace shell::settings
