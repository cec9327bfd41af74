#pragma once

// A reader for the version block resource (RT_VERSION), for checking the compiled resources:
// https://learn.microsoft.com/en-us/windows/win32/menurc/vs-versioninfo
// Every node is wLength, wValueLength, wType, a zero-terminated UTF-16 key, padding to a DWORD,
// the value, padding, then its children up to wLength.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qel_test::packaging {

struct VersionNode {
    std::string key;                  // ASCII keys only in this program
    std::uint16_t type = 0;           // 1: text value, 0: binary value
    std::vector<std::uint8_t> value;  // as stored; a text value in UTF-16LE with its terminator
    std::vector<VersionNode> children;

    // A text value as ASCII, without its terminator.
    [[nodiscard]] std::string text() const;
    [[nodiscard]] const VersionNode* child(const std::string& name) const;
};

// Nothing when the bytes do not hold one well-formed node tree.
std::optional<VersionNode> parse_version_block(std::span<const std::uint8_t> bytes);

}  // namespace qel_test::packaging
