#include "shell/url/host.hpp"

#include <algorithm>

#include "shell/url/idna.hpp"
#include "shell/url/ipv4.hpp"
#include "shell/url/ipv6.hpp"
#include "shell/url/percent_encoding.hpp"
#include "shell/url/utf8.hpp"

namespace shell::url::detail {

namespace {

// https://url.spec.whatwg.org/#concept-opaque-host-parser
Result<std::string, ParseFailure> parse_opaque_host(std::string_view input) {
    if (std::any_of(input.begin(), input.end(), [](char c) {
            return is_forbidden_host_code_point(static_cast<unsigned char>(c));
        })) {
        return Failure{ParseFailure::HostInvalidCodePoint};
    }
    std::string out;
    append_percent_encoded(out, input, EncodeSet::C0Control);
    return out;
}

}  // namespace

Result<std::string, ParseFailure> parse_host(std::string_view input, OpaqueHost opaque) {
    if (!input.empty() && input.front() == '[') {
        if (input.size() < 2 || input.back() != ']') return Failure{ParseFailure::Ipv6Unclosed};
        auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address) return Failure{address.error()};
        // Appended piece by piece: GCC 12 at -O3 takes `"[" + std::string&&` for an overlapping
        // copy and raises a false -Wrestrict.
        std::string bracketed = "[";
        bracketed += serialize_ipv6(address.value());
        bracketed += ']';
        return bracketed;
    }
    if (opaque == OpaqueHost::Yes) return parse_opaque_host(input);

    // The percent-decoded bytes are read as UTF-8 with replacement, as the Standard's
    // "UTF-8 decode without BOM" does.
    const std::string domain = to_well_formed_utf8(percent_decode(input));
    auto ascii_domain = domain_to_ascii(domain);
    if (!ascii_domain) return ascii_domain;
    if (ends_in_a_number(ascii_domain.value())) {
        auto address = parse_ipv4(ascii_domain.value());
        if (!address) return Failure{address.error()};
        return serialize_ipv4(address.value());
    }
    return ascii_domain;
}

}  // namespace shell::url::detail
