/*
 * Picks the address the application's pages are named against, and resolves app paths against it.
 * The frontend address wins when it is a URL. Otherwise the local-protocol constant is used; it is
 * parsed once and kept for the rest of the process.
 */
#include "shell/settings/base_address.hpp"

#include <cstdio>
#include <cstdlib>

#include "shell/settings/local_protocol.hpp"
#include "shell/settings/page_source.hpp"

namespace shell::settings {
namespace {

const url::Url& local_protocol_address() {
    // A function-local static is initialized once even when several threads make the first call;
    // later calls return the stored URL.
    static const url::Url address = [] {
        auto parsed = url::parse(kLocalProtocolAddress);
        if (!parsed) {
            // A constant of the shell that the URL parser rejects: nothing sound can follow.
            std::fputs("the shell's local-protocol address does not parse as a URL\n", stderr);
            std::abort();
        }
        return std::move(*parsed);
    }();
    return address;
}

}  // namespace

url::Url base_address(const FrontendSettings& frontend) {
    if (frontend.frontend_address) {
        // A folder or a list of files in the variant falls through to the local-protocol address.
        if (const auto* address = std::get_if<url::Url>(&*frontend.frontend_address)) {
            return *address;
        }
    }
    return local_protocol_address();
}

std::optional<url::Url> resolve_app_path(const url::Url& base, std::string_view path) {
    // Compared exactly, so any other spelling of the default path is resolved against `base` like
    // any other path.
    if (path == kDefaultAppPath) {
        return base;
    }
    return url::parse(path, &base);
}

}  // namespace shell::settings
