/*
 * Parses a version resource into a node tree. parse_version_block parses the root at offset 0.
 * parse_node reads the header, key and value, then parses children until the node's length is used
 * up. Each child's end comes back through an out parameter, so the parent can step to the next
 * 4-byte-aligned node. text and child read the finished tree.
 */
#include "packaging/version_block.hpp"

namespace qel_test::packaging {
namespace {

// Rounds up to a multiple of 4: 6 gives 8, and 8 stays 8.
std::size_t align4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

std::uint16_t u16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::optional<VersionNode> parse_node(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t& end) {
    if (offset + 6 > bytes.size()) {
        return std::nullopt;
    }
    const std::size_t length = u16(bytes, offset);
    const std::size_t value_length = u16(bytes, offset + 2);
    VersionNode node{.key = {}, .type = u16(bytes, offset + 4), .value = {}, .children = {}};
    end = offset + length;
    // A length smaller than the 6-byte header, or one reaching past the buffer, refuses the node.
    if (length < 6 || end > bytes.size()) {
        return std::nullopt;
    }
    std::size_t at = offset + 6;
    // Reads 16-bit units up to a zero and narrows each to a char. A key with no terminator before
    // the node's end is refused.
    for (;; at += 2) {
        if (at + 2 > end) {
            return std::nullopt;
        }
        const std::uint16_t unit = u16(bytes, at);
        if (unit == 0) {
            at += 2;
            break;
        }
        node.key.push_back(static_cast<char>(unit));
    }
    at = align4(at);
    // For a text node wValueLength counts 16-bit units, so a text value of 3 takes 6 bytes;
    // otherwise it counts bytes.
    const std::size_t value_bytes = node.type == 1 ? value_length * 2 : value_length;
    if (at + value_bytes > end) {
        return std::nullopt;
    }
    node.value.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at + value_bytes));
    at = align4(at + value_bytes);
    while (at < end) {
        std::size_t child_end = 0;
        auto child = parse_node(bytes, at, child_end);
        // A child that ends beyond its parent refuses the parent too.
        if (!child || child_end > end) {
            return std::nullopt;
        }
        node.children.push_back(std::move(*child));
        // Each child starts on a 4-byte boundary after the previous child's end.
        at = align4(child_end);
    }
    return node;
}

}  // namespace

std::string VersionNode::text() const {
    std::string out;
    // Stops at the first zero unit or after the last whole pair; an odd trailing byte is ignored.
    for (std::size_t i = 0; i + 1 < value.size(); i += 2) {
        const auto unit = static_cast<std::uint16_t>(value[i] | (value[i + 1] << 8));
        if (unit == 0) {
            break;
        }
        out.push_back(static_cast<char>(unit));
    }
    return out;
}

// Answers the first child with that key, or null when there is none.
const VersionNode* VersionNode::child(const std::string& name) const {
    for (const VersionNode& node : children) {
        if (node.key == name) {
            return &node;
        }
    }
    return nullptr;
}

std::optional<VersionNode> parse_version_block(std::span<const std::uint8_t> bytes) {
    std::size_t end = 0;
    auto root = parse_node(bytes, 0, end);
    // Bytes left after the root's 4-byte-aligned end refuse the whole block. Padding of up to
    // three bytes after the root is accepted.
    if (!root || align4(end) < bytes.size()) {
        return std::nullopt;
    }
    return root;
}

}  // namespace qel_test::packaging
