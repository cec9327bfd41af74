#pragma once

// The run's invoke key: 16 bytes from the system's random source, drawn once when the shell's
// builder is made. The page bridge script carries its text form; every call from a page must
// carry it back. It lives only in memory and is never written anywhere.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace shell::channel {

class InvokeKey {
public:
    static constexpr std::size_t kSize = 16;

    // Draws a fresh key with getrandom(2). Blocks only until the system's random source is
    // initialised; a source that cannot be read at all ends the thread with a fatal error.
    [[nodiscard]] static InvokeKey draw();

    // The key's text form: 32 lowercase hexadecimal digits, for the bridge script.
    [[nodiscard]] std::string text() const;

    // Whether `candidate_text` is the key's text form. Takes the same time for every candidate
    // of the right length, wherever the first difference is; builds nothing.
    [[nodiscard]] bool matches(std::string_view candidate_text) const;

private:
    explicit InvokeKey(const std::array<std::uint8_t, kSize>& bytes);
    // The text form, made once: every call is compared with it.
    std::array<char, kSize * 2> text_{};
};

}  // namespace shell::channel
