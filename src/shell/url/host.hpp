#pragma once

// The host parser (https://url.spec.whatwg.org/#concept-host-parser). Hosts are kept in their
// serialised form: a domain, dotted-decimal IPv4, bracketed IPv6, an opaque host or "".

#include <string>
#include <string_view>

#include "shell/support/result.hpp"
#include "shell/url/parse_error.hpp"

namespace shell::url::detail {

enum class OpaqueHost { No, Yes };

// `input` is well-formed UTF-8. `opaque` is Yes for the hosts of non-special URLs.
[[nodiscard]] Result<std::string, ParseFailure> parse_host(std::string_view input, OpaqueHost opaque);

}  // namespace shell::url::detail
