/*
 * Reads a PNG's IHDR fields from a byte range or from a whole file. The file overload loads every
 * byte and hands them to the byte-range overload. Either gives nothing unless a 13-byte IHDR chunk
 * follows the signature directly.
 */
#include "packaging/png_header.hpp"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <vector>

namespace qel_test::packaging {
namespace {

// Most significant byte first, as PNG stores integers: 00 00 01 00 gives 256.
std::uint32_t big_endian_u32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

std::optional<PngHeader> png_header(const std::uint8_t* bytes, std::size_t size) {
    constexpr std::array<std::uint8_t, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    constexpr std::array<std::uint8_t, 8> ihdr{0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // The 8 signature bytes, the 8 bytes of chunk length and type, and the 13 IHDR bytes make 29.
    // Anything shorter is refused before any comparison, so the fixed offsets below stay in range.
    if (size < 8 + 8 + 13 || !std::equal(signature.begin(), signature.end(), bytes) ||
        !std::equal(ihdr.begin(), ihdr.end(), bytes + 8)) {
        return std::nullopt;
    }
    return PngHeader{.width = big_endian_u32(bytes + 16),
                     .height = big_endian_u32(bytes + 20),
                     .bit_depth = bytes[24],
                     .colour_type = bytes[25]};
}

std::optional<PngHeader> png_header(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A missing or unreadable file gives an empty vector, which the size check refuses.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return png_header(bytes.data(), bytes.size());
}

}  // namespace qel_test::packaging
