/*
 * Parses a bracketless IPv6 host into eight 16-bit pieces and serialises it back. parse_ipv6 walks
 * the text with a Cursor that reports past-the-end as eof. It fills pieces of up to four hex
 * digits and records where a "::" occurred. When a dot shows that the tail is dotted decimal, it
 * hands off to parse_embedded_ipv4. At the end it moves the pieces read after the "::" to the
 * back. serialize_ipv6 picks the zero run to compress and prints every other piece as lower-case
 * hex without leading zeros.
 */
#include "shell/url/ipv6.hpp"

#include <optional>
#include <utility>

namespace shell::url::detail {

namespace {

constexpr int eof = -1;

int hex_value(int c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_digit(int c) noexcept { return c >= '0' && c <= '9'; }

// Reads the input as the Standard's pointer does: past the end is the EOF code point.
class Cursor {
public:
    explicit Cursor(std::string_view input) : input_(input) {}
    [[nodiscard]] int c() const noexcept {
        return pos_ < input_.size() ? static_cast<unsigned char>(input_[pos_]) : eof;
    }
    [[nodiscard]] int next() const noexcept {
        return pos_ + 1 < input_.size() ? static_cast<unsigned char>(input_[pos_ + 1]) : eof;
    }
    void advance(std::size_t n = 1) noexcept { pos_ += n; }
    // Lets parse_ipv6 rewind over hex digits it has already read, once a following dot shows they
    // were decimal.
    void back(std::size_t n) noexcept { pos_ -= n; }

private:
    std::string_view input_;
    std::size_t pos_ = 0;
};

// The IPv4 part at the end of an address such as "::ffff:192.0.2.1"; fills two pieces.
std::optional<ParseFailure> parse_embedded_ipv4(Cursor& in, Ipv6Address& address,
                                                std::size_t& piece_index) {
    // The IPv4 tail fills two pieces, so it must start at piece 6 or earlier.
    if (piece_index > 6) return ParseFailure::Ipv4InIpv6TooManyPieces;
    int numbers_seen = 0;
    while (in.c() != eof) {
        std::optional<int> ipv4_piece;
        if (numbers_seen > 0) {
            if (in.c() == '.' && numbers_seen < 4) in.advance();
            else return ParseFailure::Ipv4InIpv6InvalidCodePoint;
        }
        if (!is_digit(in.c())) return ParseFailure::Ipv4InIpv6InvalidCodePoint;
        while (is_digit(in.c())) {
            const int number = in.c() - '0';
            if (!ipv4_piece) ipv4_piece = number;
            else if (*ipv4_piece == 0) return ParseFailure::Ipv4InIpv6InvalidCodePoint;
            else ipv4_piece = *ipv4_piece * 10 + number;
            if (*ipv4_piece > 255) return ParseFailure::Ipv4InIpv6OutOfRangePart;
            in.advance();
        }
        address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
    }
    if (numbers_seen != 4) return ParseFailure::Ipv4InIpv6TooFewParts;
    return std::nullopt;
}

}  // namespace

Result<Ipv6Address, ParseFailure> parse_ipv6(std::string_view input) {
    Ipv6Address address{};
    std::size_t piece_index = 0;
    std::optional<std::size_t> compress;
    Cursor in(input);

    if (in.c() == ':') {
        if (in.next() != ':') return Failure{ParseFailure::Ipv6InvalidCompression};
        in.advance(2);
        // The leading "::" counts as one empty piece, so compress is 1 and the pieces that follow
        // are stored from index 1.
        ++piece_index;
        compress = piece_index;
    }
    while (in.c() != eof) {
        if (piece_index == 8) return Failure{ParseFailure::Ipv6TooManyPieces};
        // A colon seen here is the second colon of a "::", because the colon after each piece is
        // consumed below.
        if (in.c() == ':') {
            if (compress) return Failure{ParseFailure::Ipv6MultipleCompression};
            in.advance();
            ++piece_index;
            compress = piece_index;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        // Reads at most four hex digits. A fifth digit is then neither '.' nor ':' and fails as an
        // invalid code point.
        while (length < 4 && hex_value(in.c()) >= 0) {
            value = value * 0x10 + static_cast<unsigned>(hex_value(in.c()));
            in.advance();
            ++length;
        }
        if (in.c() == '.') {
            if (length == 0) return Failure{ParseFailure::Ipv4InIpv6InvalidCodePoint};
            in.back(length);
            if (auto failure = parse_embedded_ipv4(in, address, piece_index)) return Failure{*failure};
            break;
        }
        if (in.c() == ':') {
            in.advance();
            // A single trailing colon, as in "1:", fails here.
            if (in.c() == eof) return Failure{ParseFailure::Ipv6InvalidCodePoint};
        } else if (in.c() != eof) {
            return Failure{ParseFailure::Ipv6InvalidCodePoint};
        }
        address[piece_index] = static_cast<std::uint16_t>(value);
        ++piece_index;
    }
    if (compress) {
        // Moves the pieces read after the "::" to the end of the address, last piece first. For
        // "::1", compress is 1 and piece_index is 2, so one swap moves address[1] into address[7].
        std::size_t swaps = piece_index - *compress;
        piece_index = 7;
        while (piece_index != 0 && swaps > 0) {
            std::swap(address[piece_index], address[*compress + swaps - 1]);
            --piece_index;
            --swaps;
        }
    } else if (piece_index != 8) {
        return Failure{ParseFailure::Ipv6TooFewPieces};
    }
    return address;
}

std::string serialize_ipv6(const Ipv6Address& address) {
    // The first longest run of two or more zero pieces is written as "::".
    std::optional<std::size_t> compress;
    // Starting at 1 means only runs of two or more zeros are compressed. The strict > keeps the
    // first of several equally long runs.
    std::size_t best_length = 1;
    for (std::size_t i = 0; i < 8;) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < 8 && address[end] == 0) ++end;
        if (end - i > best_length) {
            best_length = end - i;
            compress = i;
        }
        i = end;
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    bool ignore_zero = false;
    for (std::size_t i = 0; i < 8; ++i) {
        if (ignore_zero && address[i] == 0) continue;
        ignore_zero = false;
        if (compress == i) {
            // Between pieces the previous ':' is already written, so one more colon makes "::". At
            // the start both colons are needed. For 2001:db8:0:0:0:0:0:1 the output is
            // "2001:db8::1".
            out += i == 0 ? "::" : ":";
            ignore_zero = true;
            continue;
        }
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const unsigned digit = (address[i] >> shift) & 0xFu;
            // The digit at shift 0 is always printed, so a zero piece becomes "0".
            if (digit != 0 || started || shift == 0) {
                out.push_back(hex[digit]);
                started = true;
            }
        }
        if (i != 7) out.push_back(':');
    }
    return out;
}

}  // namespace shell::url::detail
