#include "shell/downloads/download_name.hpp"

#include <cstdint>
#include <optional>

namespace shell::downloads {

namespace {

// An extension longer than this is part of the name (a 1,000-byte name with one dot early on
// keeps its tail only if that tail is a plausible extension).
constexpr std::size_t kLongestExtension = 32;

// The length of the UTF-8 sequence starting at `text[at]` when it is a valid one (shortest form,
// no surrogate, at most U+10FFFF), with its code point; nullopt otherwise.
std::optional<std::pair<std::size_t, char32_t>> utf8_sequence(std::string_view text,
                                                              std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    char32_t point = 0;
    if (lead < 0x80) return std::pair<std::size_t, char32_t>{1, lead};
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
    } else {
        return std::nullopt;
    }
    if (at + length > text.size()) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
        point = (point << 6) | (byte(i) & 0x3F);
    }
    const char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < shortest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        return std::nullopt;
    }
    return std::pair<std::size_t, char32_t>{length, point};
}

bool is_control(char32_t point) {
    return point < 0x20 || (point >= 0x7F && point <= 0x9F);
}

// The longest prefix of valid UTF-8 `text` within `limit` bytes, never ending inside a character.
std::string_view cut_to(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<std::uint8_t>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

// Where the extension starts ("." included), or npos: a dot after the first character, with a
// short tail after it.
std::size_t extension_start(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size())
        return std::string_view::npos;
    if (name.size() - dot > kLongestExtension) return std::string_view::npos;
    return dot;
}

// `stem` cut so that stem + tail fits kLongestName, then the tail.
std::string fitted(std::string_view stem, std::string_view tail) {
    const std::size_t room = tail.size() < kLongestName ? kLongestName - tail.size() : 0;
    std::string out(cut_to(stem, room));
    out += tail;
    return out;
}

}  // namespace

std::string safe_download_name(std::string_view suggested) {
    // The last path component, whichever separator the site's system uses.
    const auto separator = suggested.find_last_of("/\\");
    if (separator != std::string_view::npos) suggested.remove_prefix(separator + 1);

    // Control characters (NUL included) and invalid UTF-8 become "_".
    std::string clean;
    for (std::size_t at = 0; at < suggested.size();) {
        const auto sequence = utf8_sequence(suggested, at);
        if (!sequence || is_control(sequence->second)) {
            clean += '_';
            at += sequence ? sequence->first : 1;
            continue;
        }
        clean.append(suggested.substr(at, sequence->first));
        at += sequence->first;
    }

    // No leading dot or space, no trailing space: nothing hidden, no "." or "..".
    const auto first = clean.find_first_not_of(". ");
    if (first == std::string::npos) return std::string(kFallbackName);
    clean.erase(0, first);
    clean.erase(clean.find_last_not_of(' ') + 1);

    if (clean.size() <= kLongestName) return clean;
    const auto extension = extension_start(clean);
    if (extension == std::string::npos) return std::string(cut_to(clean, kLongestName));
    return fitted(std::string_view(clean).substr(0, extension),
                  std::string_view(clean).substr(extension));
}

std::string numbered_download_name(std::string_view safe_name, unsigned attempt) {
    if (attempt == 0) return std::string(safe_name);
    const auto extension = extension_start(safe_name);
    const std::string_view stem =
        extension == std::string_view::npos ? safe_name : safe_name.substr(0, extension);
    const std::string_view rest =
        extension == std::string_view::npos ? std::string_view() : safe_name.substr(extension);
    return fitted(stem, " (" + std::to_string(attempt) + ")" + std::string(rest));
}

}  // namespace shell::downloads
