#include "shell/url/idna.hpp"

#include <idn2.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "shell/url/punycode.hpp"
#include "shell/url/utf8.hpp"

// How libidn2 is used, and where the URL Standard asks for something else:
//
// - An all-ASCII domain is ASCII-lowercased and not handed to libidn2. The Standard notes that
//   this equals UTS #46 processing when no label starts with "xn--"; for labels that do, the
//   conformance data keeps them as written ("xn--" alone, or A-labels libidn2 would reject), so
//   ASCII labels are never decoded. The same holds for ASCII labels of a non-ASCII domain.
// - A non-ASCII domain is cut into labels at the four full stops UTS #46 maps to "." and each
//   non-ASCII label goes through idn2_lookup_u8 on its own. libidn2 limits a whole name to 255
//   octets, a limit VerifyDnsLength=false does not set; per label only its 63-octet limit
//   remains, and a longer label fails.
// - libidn2 also applies IDNA2008's own rules, which UTS #46 does not: IDNA2008's DISALLOWED
//   and unassigned sets (UTS #46 keeps symbols such as emoji valid) and the CONTEXTO rules.
//   A label failing only on those is tried again with libidn2's transitional processing, which
//   checks labels against the UTS #46 table alone; it differs from non-transitional processing
//   only on the four deviation characters, so labels holding one are not retried. That retry
//   does not check the Bidi rule.
// - libidn2 always checks hyphens (CheckHyphens=true). A label refused for a leading, trailing
//   or third-and-fourth-position hyphen is converted hyphen-separated part by part, and the
//   parts are joined and Punycode-encoded here.
// - libidn2's Unicode tables (Unicode 14 in Debian 12) decide which code points exist.

namespace shell::url::detail {

namespace {

struct Idn2Free {
    void operator()(char* p) const noexcept { idn2_free(p); }
};
using Idn2String = std::unique_ptr<char, Idn2Free>;

constexpr std::string_view forbidden_host = std::string_view("\0\t\n\r #/:<>?@[\\]^|", 17);

std::string ascii_lowercase(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

struct Lookup {
    int code = IDN2_OK;
    std::string ascii;
};

Lookup lookup(const std::string& label, int flags) {
    char* out = nullptr;
    const int rc = idn2_lookup_u8(reinterpret_cast<const uint8_t*>(label.c_str()),
                                  reinterpret_cast<uint8_t**>(&out), flags);
    Idn2String owned(out);
    if (rc != IDN2_OK || !owned) return {.code = rc == IDN2_OK ? IDN2_ENCODING_ERROR : rc, .ascii = {}};
    return {.code = IDN2_OK, .ascii = owned.get()};
}

bool has_deviation_character(std::string_view label) {
    // U+00DF, U+03C2, U+200C, U+200D
    for (std::string_view d : {"\xC3\x9F", "\xCF\x82", "\xE2\x80\x8C", "\xE2\x80\x8D"}) {
        if (label.find(d) != std::string_view::npos) return true;
    }
    return false;
}

bool is_idna2008_only_refusal(int code) {
    return code == IDN2_DISALLOWED || code == IDN2_UNASSIGNED || code == IDN2_CONTEXTO ||
           code == IDN2_CONTEXTO_NO_RULE;
}

bool is_hyphen_refusal(int code) { return code == IDN2_HYPHEN_STARTEND || code == IDN2_2HYPHEN; }

// One non-ASCII label (it may still become several: a few code points map to text with a dot).
// On failure, `code` says why; a hyphen refusal wins over others so that the caller can retry.
Lookup label_to_ascii(const std::string& label) {
    Lookup result = lookup(label, IDN2_NONTRANSITIONAL);
    if (result.code == IDN2_OK) return result;
    if (is_idna2008_only_refusal(result.code) && !has_deviation_character(label)) {
        Lookup retry = lookup(label, IDN2_TRANSITIONAL);
        if (retry.code == IDN2_OK || is_hyphen_refusal(retry.code)) return retry;
    }
    return result;
}

// A label that libidn2 refused only for its hyphens: convert the parts between hyphens, then
// join their Unicode forms with the hyphens and encode the whole label.
std::optional<std::string> hyphenated_label_to_ascii(std::string_view label) {
    constexpr std::size_t max_label_code_points = 63;
    std::u32string unicode;
    std::size_t start = 0;
    for (;;) {
        const std::size_t hyphen = std::min(label.find('-', start), label.size());
        const std::string part(label.substr(start, hyphen - start));
        if (!part.empty()) {
            const Lookup converted = is_ascii(part) ? Lookup{.code = IDN2_OK, .ascii = ascii_lowercase(part)}
                                                    : label_to_ascii(part);
            if (converted.code != IDN2_OK) return std::nullopt;
            const std::string& ascii = converted.ascii;
            if (ascii.find('.') != std::string::npos) return std::nullopt;
            if (ascii.starts_with("xn--")) {
                std::optional<std::u32string> decoded = punycode_decode(std::string_view(ascii).substr(4));
                if (!decoded) return std::nullopt;
                unicode += *decoded;
            } else {
                unicode.append(ascii.begin(), ascii.end());
            }
        }
        if (hyphen == label.size()) break;
        unicode.push_back(U'-');
        if (unicode.size() > max_label_code_points) return std::nullopt;
        start = hyphen + 1;
    }
    if (unicode.size() > max_label_code_points) return std::nullopt;
    if (std::all_of(unicode.begin(), unicode.end(), [](char32_t c) { return c < 0x80; })) {
        return std::string(unicode.begin(), unicode.end());
    }
    std::optional<std::string> encoded = punycode_encode(unicode);
    if (!encoded) return std::nullopt;
    return "xn--" + *encoded;
}

std::optional<std::string> non_ascii_label_to_ascii(const std::string& label) {
    Lookup result = label_to_ascii(label);
    if (result.code == IDN2_OK) return std::move(result.ascii);
    if (is_hyphen_refusal(result.code)) return hyphenated_label_to_ascii(label);
    return std::nullopt;
}

// Length of the label separator at `i` ("." U+3002 U+FF0E U+FF61), or 0.
std::size_t separator_length(std::string_view s, std::size_t i) {
    if (s[i] == '.') return 1;
    const std::string_view rest = s.substr(i);
    for (std::string_view dot : {"\xE3\x80\x82", "\xEF\xBC\x8E", "\xEF\xBD\xA1"}) {
        if (rest.substr(0, dot.size()) == dot) return dot.size();
    }
    return 0;
}

std::optional<std::string> non_ascii_domain_to_ascii(std::string_view domain) {
    std::string out;
    std::string label;
    for (std::size_t i = 0; i <= domain.size();) {
        const std::size_t sep = i < domain.size() ? separator_length(domain, i) : 0;
        if (i < domain.size() && sep == 0) {
            label.push_back(domain[i]);
            ++i;
            continue;
        }
        if (is_ascii(label)) {
            out += ascii_lowercase(label);
        } else {
            std::optional<std::string> ascii = non_ascii_label_to_ascii(label);
            if (!ascii) return std::nullopt;
            out += *ascii;
        }
        label.clear();
        if (i == domain.size()) break;
        out.push_back('.');
        i += sep;
    }
    return out;
}

}  // namespace

bool is_forbidden_host_code_point(unsigned char c) noexcept {
    return forbidden_host.find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_forbidden_domain_code_point(unsigned char c) noexcept {
    return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

Result<std::string, ParseFailure> domain_to_ascii(std::string_view domain) {
    // An ASCII code point keeps its identity through UTS #46 (upper case aside), so a forbidden
    // one in the input is one in the result; checking first keeps NULs away from libidn2.
    if (std::any_of(domain.begin(), domain.end(), [](char c) {
            return is_forbidden_domain_code_point(static_cast<unsigned char>(c));
        })) {
        return Failure{ParseFailure::DomainInvalidCodePoint};
    }
    std::optional<std::string> result =
        is_ascii(domain) ? std::optional(ascii_lowercase(domain)) : non_ascii_domain_to_ascii(domain);
    if (!result || result->empty()) return Failure{ParseFailure::DomainToAscii};
    if (std::any_of(result->begin(), result->end(), [](char c) {
            return is_forbidden_domain_code_point(static_cast<unsigned char>(c));
        })) {
        return Failure{ParseFailure::DomainInvalidCodePoint};
    }
    return std::move(*result);
}

}  // namespace shell::url::detail
