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

struct Uts46Output {
    std::string ascii;
    std::uint32_t errors = 0;  // UIDNA_ERROR_* bits
};

// ICU's ToASCII of `name`; absent when ICU cannot process it at all.
std::optional<Uts46Output> icu_name_to_ascii(const UIDNA* idna, std::string_view name) {
    if (name.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 4)) return std::nullopt;
    // Punycode rarely makes a label more than twice its UTF-8 size; if it does, ICU says how much
    // room it needs and the call is made again.
    std::string out(name.size() * 2 + 16, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        const std::int32_t length =
            uidna_nameToASCII_UTF8(idna, name.data(), static_cast<std::int32_t>(name.size()), out.data(),
                                   static_cast<std::int32_t>(out.size()), &info, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0 && length > 0) {
            out.assign(static_cast<std::size_t>(length), '\0');
            continue;
        }
        if (U_FAILURE(status)) return std::nullopt;
        out.resize(static_cast<std::size_t>(length));
        return Uts46Output{.ascii = std::move(out), .errors = info.errors};
    }
    return std::nullopt;
}

// ICU's work on one name grows with its number of labels times its length (it splices each
// converted label into the whole name), so a long domain is handed over in pieces of whole labels
// of about this many bytes.
constexpr std::size_t piece_bytes = 1024;

// Length of the label separator at `s[i]` ("." U+3002 U+FF0E U+FF61), or 0.
std::size_t separator_length(std::string_view s, std::size_t i) {
    if (s[i] == '.') return 1;
    const std::string_view rest = s.substr(i, 3);
    for (std::string_view dot : {"\xE3\x80\x82", "\xEF\xBC\x8E", "\xEF\xBD\xA1"}) {
        if (rest == dot) return 3;
    }
    return 0;
}

// The Bidi rule holds each label of a name to it as soon as one label holds a right-to-left
// code point (RFC 5893, section 1.4). When the pieces are converted apart, each piece is asked
// both questions with a label added whose own answer is known: "1a" breaks the rule but has no
// right-to-left code point, U+05D0 ALEF is right-to-left and keeps the rule.
constexpr std::string_view breaks_bidi_rule = ".1a";
constexpr std::string_view right_to_left = ".\xD7\x90";

bool fails_bidi(const UIDNA* idna, std::string piece, std::string_view added_label) {
    piece += added_label;
    const std::optional<Uts46Output> probe = icu_name_to_ascii(idna, piece);
    return !probe || (probe->errors & UIDNA_ERROR_BIDI) != 0;
}

std::optional<std::string> pieces_to_ascii(const UIDNA* idna, std::string_view domain) {
    std::string out;
    bool has_right_to_left = false;
    bool breaks_rule = false;
    std::size_t piece_start = 0;
    std::size_t last_separator = std::string_view::npos;  // in the current piece
    for (std::size_t i = 0; i <= domain.size();) {
        const std::size_t separator = i < domain.size() ? separator_length(domain, i) : 0;
        if (i < domain.size() && separator == 0) {
            ++i;
            continue;
        }
        // A label ends at `i`. Close the piece before it when the piece would grow too long, or
        // at the end of the domain.
        const bool too_long = i - piece_start > piece_bytes && last_separator != std::string_view::npos;
        const std::size_t piece_end = too_long ? last_separator : i;
        if (too_long || i == domain.size()) {
            const std::string_view piece = domain.substr(piece_start, piece_end - piece_start);
            const std::optional<Uts46Output> converted = icu_name_to_ascii(idna, piece);
            if (!converted || (converted->errors & ~ignored_errors) != 0) return std::nullopt;
            if (!out.empty() || piece_start != 0) out.push_back('.');
            out += converted->ascii;
            if (!has_right_to_left) has_right_to_left = fails_bidi(idna, std::string(piece), breaks_bidi_rule);
            if (!breaks_rule) breaks_rule = fails_bidi(idna, std::string(piece), right_to_left);
            if (has_right_to_left && breaks_rule) return std::nullopt;
            if (i == domain.size() && !too_long) break;
            piece_start = piece_end + separator_length(domain, piece_end);
            last_separator = std::string_view::npos;
            continue;  // the label that ends at `i` is looked at again, in the new piece
        }
        last_separator = i;
        i += separator;
    }
    return out;
}

// UTS #46 ToASCII of a non-ASCII domain; absent when ICU reports an error the Standard counts.
std::optional<std::string> uts46_to_ascii(std::string_view original) {
    const std::optional<std::string> updated = apply_uts46_updates(original);
    const std::string_view domain = updated ? std::string_view(*updated) : original;
    const UIDNA* idna = uts46();
    if (!idna) return std::nullopt;
    if (domain.size() > piece_bytes) return pieces_to_ascii(idna, domain);
    std::optional<Uts46Output> converted = icu_name_to_ascii(idna, domain);
    if (!converted || (converted->errors & ~ignored_errors) != 0) return std::nullopt;
    return std::move(converted->ascii);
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
