/*
 * Parses and prints the URL Standard's IPv4 hosts. parse_ipv4 splits the text on dots, reads each
 * part with parse_ipv4_number in decimal, octal or hex, checks the ranges, and packs the parts
 * into one 32-bit address in which the last part fills the low bytes. ends_in_a_number is the
 * cheaper test that decides whether a domain must go through parse_ipv4 at all. serialize_ipv4
 * writes the address back as four decimal bytes.
 */
#include "shell/url/ipv4.hpp"

#include <optional>
#include <vector>

namespace shell::url::detail {

namespace {

// Any value above this is out of range for every part; larger inputs are clamped to it so that
// long digit strings cannot overflow.
constexpr std::uint64_t too_large = std::uint64_t{1} << 33;

// Gives the digit's value in either case, or -1 when c is not a hex digit or its value is not
// below radix, so '8' fails in octal and 'a' fails in decimal.
int digit_value(char c, int radix) noexcept {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    return v < radix ? v : -1;
}

// https://url.spec.whatwg.org/#ipv4-number-parser
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
    if (input.empty()) return std::nullopt;
    int radix = 10;
    // The prefix is checked only after the empty test, so "0x" alone leaves no digits and parses
    // as 0. A lone "0" stays decimal because the octal branch needs two characters.
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        input.remove_prefix(1);
        radix = 8;
    }
    std::uint64_t value = 0;
    for (char c : input) {
        const int d = digit_value(c, radix);
        if (d < 0) return std::nullopt;
        value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
        // Clamping keeps value * 16 within 64 bits. 2^33 is above the largest value any part may
        // have, so a clamped number still fails the range checks in parse_ipv4.
        if (value > too_large) value = too_large;
    }
    return value;
}

std::vector<std::string_view> split_on_dots(std::string_view input) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = input.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(input.substr(start));
            return parts;
        }
        parts.push_back(input.substr(start, dot - start));
        start = dot + 1;
    }
}

}  // namespace

bool ends_in_a_number(std::string_view domain) {
    // Only the last one or two parts matter, so look at those without splitting the whole domain.
    std::string_view rest = domain;
    // One trailing dot is ignored, so "1.2.3.4." ends in "4". For "." the last part is empty,
    // which parse_ipv4_number rejects, so the result is false.
    if (!rest.empty() && rest.back() == '.') rest.remove_suffix(1);
    const std::size_t dot = rest.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? rest : rest.substr(dot + 1);
    if (!last.empty()) {
        bool all_digits = true;
        for (char c : last) all_digits = all_digits && c >= '0' && c <= '9';
        if (all_digits) return true;
    }
    return parse_ipv4_number(last).has_value();
}

Result<std::uint32_t, ParseFailure> parse_ipv4(std::string_view input) {
    std::vector<std::string_view> parts = split_on_dots(input);
    // Drops the empty part after one trailing dot. An empty input stays as one empty part and
    // fails as non-numeric.
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return Failure{ParseFailure::Ipv4TooManyParts};
    std::vector<std::uint64_t> numbers;
    numbers.reserve(parts.size());
    for (std::string_view part : parts) {
        const std::optional<std::uint64_t> n = parse_ipv4_number(part);
        if (!n) return Failure{ParseFailure::Ipv4NonNumericPart};
        numbers.push_back(*n);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255) return Failure{ParseFailure::Ipv4OutOfRangePart};
    }
    // The last part may use every byte the others leave, so one part allows values below 2^32 and
    // four parts allow values below 256. For "192.168.1" the limit is 2^16 and the address is
    // (192<<24)+(168<<16)+1.
    const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
    if (numbers.back() >= limit) return Failure{ParseFailure::Ipv4OutOfRangePart};
    std::uint64_t address = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        address += numbers[i] << (8 * (3 - i));
    }
    return static_cast<std::uint32_t>(address);
}

std::string serialize_ipv4(std::uint32_t address) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += std::to_string((address >> shift) & 0xFF);
        if (shift > 0) out.push_back('.');
    }
    return out;
}

}  // namespace shell::url::detail
