/*
 * Parses semantic-version text into a Version and writes one back out as text. `parse` drives a
 * private Reader, a cursor over the text, through three dot-separated numbers, then identifiers
 * after "-" up to any "+", then identifiers after "+" to the end. Each step stops at the first
 * fault. It returns a ParseError with the message, the byte offset and the full input, and nothing
 * is skipped or repaired.
 */
#include "shell/semver/version.hpp"

#include <limits>

namespace shell::semver {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// A character for a message: itself in quotes when printable, else its byte value.
std::string describe(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Printable ASCII (0x20 to 0x7e) is quoted; a tab gives "byte 0x09" and the byte 0xc3 gives
    // "byte 0xc3".
    if (byte >= 0x20 && byte < 0x7f) {
        return std::string("'") + c + "'";
    }
    constexpr char kHex[] = "0123456789abcdef";
    return std::string("byte 0x") + kHex[byte >> 4] + kHex[byte & 0xf];
}

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    [[nodiscard]] bool at_end() const { return pos_ == text_.size(); }
    // Unchecked: every caller tests at_end first.
    [[nodiscard]] char peek() const { return text_[pos_]; }
    [[nodiscard]] std::size_t pos() const { return pos_; }
    void advance() { ++pos_; }

    // Copies the whole input into the error so the message can show the text it is about.
    Failure<ParseError> fail(std::string message, std::size_t at) const {
        return Failure{ParseError{.message = std::move(message), .position = at,
                                  .input = std::string(text_)}};
    }

    // One of the three version numbers: decimal digits, no leading zero, at most 2^64 - 1.
    Result<std::uint64_t, ParseError> number(std::string_view what) {
        const std::size_t start = pos_;
        if (at_end() || !is_digit(peek())) {
            return fail(std::string("expected the ") + std::string(what) + " version number", start);
        }
        std::uint64_t value = 0;
        constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
        while (!at_end() && is_digit(peek())) {
            const auto digit = static_cast<std::uint64_t>(peek() - '0');
            // The check comes before multiplying, because value * 10 + digit fits only if value <=
            // (kMax - digit) / 10. With value 1844674407370955161, digit 5 is accepted and gives
            // 2^64 - 1. Digit 6 fails, since (kMax - 6) / 10 is 1844674407370955160.
            if (value > (kMax - digit) / 10) {
                return fail(std::string("the ") + std::string(what) +
                                " version number does not fit in 64 bits",
                            start);
            }
            value = value * 10 + digit;
            advance();
        }
        // Tested after all digits are read, so "0" passes and "01" fails at its start. A too-long
        // number with a leading zero reports the overflow instead.
        if (pos_ - start > 1 && text_[start] == '0') {
            return fail(std::string("the ") + std::string(what) +
                            " version number has a leading zero",
                        start);
        }
        return value;
    }

    // Dot-separated identifiers up to one of `stops` or the end. Pre-release identifiers that are all
    // digits must not have a leading zero; build metadata may.
    Result<std::vector<std::string>, ParseError> identifiers(std::string_view what,
                                                             std::string_view stops,
                                                             bool numeric_rule) {
        std::vector<std::string> out;
        while (true) {
            const std::size_t start = pos_;
            bool all_digits = true;
            // A stop character ends the identifier the way a dot does but is left unread for the
            // caller, such as the "+" after pre-release identifiers.
            while (!at_end() && peek() != '.' && stops.find(peek()) == std::string_view::npos) {
                if (!is_identifier_char(peek())) {
                    return fail("unexpected character " + describe(peek()) + " in the " +
                                    std::string(what),
                                pos_);
                }
                all_digits = all_digits && is_digit(peek());
                advance();
            }
            // Catches "1.2.3-", "a..b" and a trailing dot.
            if (pos_ == start) {
                return fail(std::string("empty identifier in the ") + std::string(what), start);
            }
            // For example, "01" fails in the pre-release but is kept in build metadata; "0a"
            // passes both because it is not all digits.
            if (numeric_rule && all_digits && pos_ - start > 1 && text_[start] == '0') {
                return fail(std::string("numeric identifier with a leading zero in the ") +
                                std::string(what),
                            start);
            }
            out.emplace_back(text_.substr(start, pos_ - start));
            // Anything other than a dot here is a stop character or the end; the caller decides
            // what may follow.
            if (at_end() || peek() != '.') {
                return out;
            }
            advance();  // the "."
        }
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

std::string ParseError::debug_text() const {
    return "invalid version \"" + input + "\": " + message + " at byte " + std::to_string(position);
}

std::string Version::to_string() const {
    std::string text = std::to_string(major) + '.' + std::to_string(minor) + '.' +
                       std::to_string(patch);
    // Puts `lead` before the first identifier and dots between the rest; an empty list adds
    // nothing. Example: 1, 2, 3, {"rc", "1"}, {"b7"} gives "1.2.3-rc.1+b7".
    const auto append = [&text](char lead, const std::vector<std::string>& ids) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            text += i == 0 ? lead : '.';
            text += ids[i];
        }
    };
    append('-', pre_release);
    append('+', build_metadata);
    return text;
}

Result<Version, ParseError> parse(std::string_view text) {
    Reader in(text);
    // Checked first so that an empty text gets its own message rather than the one about the major
    // number.
    if (text.empty()) {
        return in.fail("empty version text", 0);
    }
    Version version;
    const struct {
        std::uint64_t* slot;
        std::string_view name;
    } numbers[] = {{&version.major, "major"}, {&version.minor, "minor"}, {&version.patch, "patch"}};
    for (const auto& [slot, name] : numbers) {
        // Minor and patch need a dot before them. Example: "1.2" fails with the expected-dot
        // message at byte 3, where the text ends.
        if (slot != &version.major) {
            if (in.at_end() || in.peek() != '.') {
                return in.fail("expected \".\" before the " + std::string(name) + " version number",
                               in.pos());
            }
            in.advance();
        }
        auto number = in.number(name);
        if (!number) {
            return Failure{std::move(number).error()};
        }
        *slot = *number;
    }
    if (!in.at_end() && in.peek() == '-') {
        in.advance();
        auto ids = in.identifiers("pre-release", "+", true);
        if (!ids) {
            return Failure{std::move(ids).error()};
        }
        version.pre_release = std::move(ids).value();
    }
    if (!in.at_end() && in.peek() == '+') {
        in.advance();
        // No stop characters: build metadata runs to the end, so any other character fails inside
        // identifiers.
        auto ids = in.identifiers("build metadata", "", false);
        if (!ids) {
            return Failure{std::move(ids).error()};
        }
        version.build_metadata = std::move(ids).value();
    }
    // Only a character right after the patch number can reach this, because identifiers always
    // stops at "+" or the end. Example: "1.2.3x" fails at byte 5.
    if (!in.at_end()) {
        return in.fail("unexpected character " + describe(in.peek()) +
                           " after the patch version number",
                       in.pos());
    }
    return version;
}

}  // namespace shell::semver
