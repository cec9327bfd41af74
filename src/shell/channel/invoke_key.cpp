/*
 * Draws the invoke key's random bytes, keeps them only as lowercase hexadecimal text, and compares
 * candidates with that text without stopping at the first difference.
 */
#include "shell/channel/invoke_key.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>

#include "shell/runtime/fatal.hpp"
#include "shell/runtime/system_error.hpp"

namespace shell::channel {

namespace {

constexpr std::string_view kDigits = "0123456789abcdef";

}  // namespace

InvokeKey InvokeKey::draw() {
    std::array<std::uint8_t, kSize> bytes{};
    std::size_t filled = 0;
    // getrandom may return fewer bytes than asked for, so the loop fills the rest; EINTR retries,
    // and any other failure is fatal.
    while (filled < bytes.size()) {
        const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            runtime::fatal("cannot draw the invoke key from the system's random source: " +
                           runtime::SystemError::last().debug_text());
        }
        filled += static_cast<std::size_t>(got);
    }
    return InvokeKey(bytes);
}

InvokeKey::InvokeKey(const std::array<std::uint8_t, kSize>& bytes) {
    for (std::size_t i = 0; i < kSize; ++i) {
        // Each byte gives two digits, high nibble first: 0xa7 becomes "a7".
        text_[2 * i] = kDigits[bytes[i] >> 4];
        text_[2 * i + 1] = kDigits[bytes[i] & 0x0f];
    }
}

std::string InvokeKey::text() const { return std::string(text_.data(), text_.size()); }

bool InvokeKey::matches(std::string_view candidate_text) const {
    if (candidate_text.size() != text_.size()) return false;
    unsigned difference = 0;
    for (std::size_t i = 0; i < text_.size(); ++i) {
        // Differences are OR-ed over every position instead of returning early, so the time taken
        // does not reveal how long the matching prefix is.
        difference |= static_cast<unsigned>(static_cast<unsigned char>(text_[i]) ^
                                            static_cast<unsigned char>(candidate_text[i]));
    }
    return difference == 0;
}

}  // namespace shell::channel
