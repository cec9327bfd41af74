/*
 * Classifies page text with a single url::parse call: when the parse fails, the original text is
 * copied into an AppPath, and when it succeeds, the URL is moved into the alternative that its
 * scheme selects.
 */
#include "shell/settings/page_source.hpp"

namespace shell::settings {

PageSource page_source_from_text(std::string_view text) {
    auto parsed = url::parse(text);
    if (!parsed) {
        return AppPath{.path = std::string(text)};
    }
    if (parsed->scheme() == "http" || parsed->scheme() == "https") {
        return ExternalUrl{.url = std::move(*parsed)};
    }
    return CustomProtocolUrl{.url = std::move(*parsed)};
}

}  // namespace shell::settings
