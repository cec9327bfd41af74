#pragma once

// Domain to ASCII (https://url.spec.whatwg.org/#concept-domain-to-ascii) with beStrict false:
// UTS #46 processing, non-transitional, CheckBidi and CheckJoiners on, CheckHyphens,
// UseSTD3ASCIIRules and VerifyDnsLength off. ICU's UTS #46 provides the Unicode mapping,
// normalisation and label checks; idna.cpp says which of its errors count.

#include <string>
#include <string_view>

#include "shell/support/result.hpp"
#include "shell/url/parse_error.hpp"

namespace shell::url::detail {

// `domain` is well-formed UTF-8 (the host after percent-decoding). The result is ASCII and
// contains no forbidden domain code point.
[[nodiscard]] Result<std::string, ParseFailure> domain_to_ascii(std::string_view domain);

// https://url.spec.whatwg.org/#forbidden-host-code-point
[[nodiscard]] bool is_forbidden_host_code_point(unsigned char c) noexcept;
// https://url.spec.whatwg.org/#forbidden-domain-code-point
[[nodiscard]] bool is_forbidden_domain_code_point(unsigned char c) noexcept;

}  // namespace shell::url::detail
