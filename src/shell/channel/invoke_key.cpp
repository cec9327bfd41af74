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

std::string InvokeKey::text() const {
    std::string out;
    out.reserve(kSize * 2);
    for (const std::uint8_t byte : bytes_) {
        out += kDigits[byte >> 4];
        out += kDigits[byte & 0x0f];
    }
    return out;
}

bool InvokeKey::matches(std::string_view candidate_text) const {
    if (candidate_text.size() != kSize * 2) return false;
    const std::string expected = text();
    unsigned difference = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        difference |= static_cast<unsigned>(static_cast<unsigned char>(expected[i]) ^
                                            static_cast<unsigned char>(candidate_text[i]));
    }
    return difference == 0;
}

}  // namespace shell::channel
