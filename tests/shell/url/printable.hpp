#pragma once

// Test inputs as plain ASCII for test names and messages: bytes outside printable ASCII as \xNN.

#include <cstdio>
#include <string>
#include <string_view>

namespace shell::url::testing_support {

inline std::string printable(std::string_view s, std::size_t max = 80) {
    std::string out = "\"";
    for (char ch : s.substr(0, max)) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
            out.push_back(ch);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    if (s.size() > max) out += "...";
    return out + "\"";
}

}  // namespace shell::url::testing_support
