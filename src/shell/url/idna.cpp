#include "shell/url/idna.hpp"

#include <unicode/uidna.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "shell/url/utf8.hpp"
#include "shell/url/uts46_updates.hpp"

// How ICU is used, and where the URL Standard asks for something around it:
//
// - An all-ASCII domain is ASCII-lowercased and not handed to ICU. The Standard notes that this
//   equals UTS #46 processing for a domain with no "xn--" label; for labels that do start with
//   "xn--", the conformance data keeps them as written ("xn--" alone, "xn--a", A-labels of
//   characters UTS #46 would refuse), as browsers do for an ASCII host.
// - Any other domain goes through ICU's UTS #46 as a whole: the label separators, the mapping,
//   normalisation, Punycode, the validity of every label ("xn--" labels included) and the Bidi
//   rule, which looks at all labels of the name together. The code points whose mapping changed
//   since ICU's Unicode are replaced first (uts46_updates.hpp).
// - ICU always reports what CheckHyphens and VerifyDnsLength would check; the Standard sets both
//   false (with beStrict false), so those error bits do not fail the domain.
// - ICU refuses to Punycode-encode a label of more than 1,000 code points, and to decode
//   A-labels of about 2,000 characters and more; such a domain fails, where the Standard sets no
//   limit. That keeps Punycode's work, quadratic in a label, bounded.

namespace shell::url::detail {

namespace {

constexpr std::string_view forbidden_host = std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17);

// The errors that CheckHyphens=false and VerifyDnsLength=false leave unchecked.
constexpr std::uint32_t ignored_errors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                         UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                         UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

struct UidnaClose {
    void operator()(UIDNA* idna) const noexcept { uidna_close(idna); }
};
using UidnaPtr = std::unique_ptr<UIDNA, UidnaClose>;

// The one UTS #46 processor of the process: nontransitional to ASCII, CheckBidi and
// CheckJoiners on, UseSTD3ASCIIRules off. ICU's instance is immutable and may be used from any
// thread. Null only if ICU cannot load its data, in which case every non-ASCII domain fails.
const UIDNA* uts46() {
    static const UidnaPtr instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        UidnaPtr idna(uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ,
                                      &status));
        if (U_FAILURE(status)) idna.reset();
        return idna;
    }();
    return instance.get();
}

std::string ascii_lowercase(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// UTS #46 ToASCII of a non-ASCII domain; absent when ICU reports an error the Standard counts.
std::optional<std::string> uts46_to_ascii(std::string_view original) {
    const std::optional<std::string> updated = apply_uts46_updates(original);
    const std::string_view domain = updated ? std::string_view(*updated) : original;
    const UIDNA* idna = uts46();
    if (!idna || domain.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 4)) {
        return std::nullopt;
    }
    // Punycode rarely makes a label more than twice its UTF-8 size; if it does, ICU says how much
    // room it needs and the call is made again.
    std::string out(domain.size() * 2 + 16, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        const std::int32_t length =
            uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<std::int32_t>(domain.size()), out.data(),
                                   static_cast<std::int32_t>(out.size()), &info, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0 && length > 0) {
            out.assign(static_cast<std::size_t>(length), '\0');
            continue;
        }
        if (U_FAILURE(status) || (info.errors & ~ignored_errors) != 0) return std::nullopt;
        out.resize(static_cast<std::size_t>(length));
        return out;
    }
    return std::nullopt;
}

}  // namespace

bool is_forbidden_host_code_point(unsigned char c) noexcept {
    return forbidden_host.find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_forbidden_domain_code_point(unsigned char c) noexcept {
    return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

Result<std::string, ParseFailure> domain_to_ascii(std::string_view domain) {
    std::optional<std::string> result =
        is_ascii(domain) ? std::optional(ascii_lowercase(domain)) : uts46_to_ascii(domain);
    if (!result || result->empty()) return Failure{ParseFailure::DomainToAscii};
    // Checked on the result, not the input: non-ASCII code points can map to forbidden ones
    // (U+FF05 to "%", U+00A0 to " "), and a forbidden one can compose into an allowed one ("<"
    // and U+0338 into U+226E).
    if (std::any_of(result->begin(), result->end(), [](char c) {
            return is_forbidden_domain_code_point(static_cast<unsigned char>(c));
        })) {
        return Failure{ParseFailure::DomainInvalidCodePoint};
    }
    return std::move(*result);
}

}  // namespace shell::url::detail
