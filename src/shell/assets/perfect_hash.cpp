/*
 * Computes the three lookup numbers for a perfect-hash key. It takes SipHash-1-3 of the text under
 * the 128-bit key (key, 0). The hash's high half becomes g, its low half f1, and the splitmix64
 * finaliser of the whole hash gives f2.
 */
#include "shell/assets/perfect_hash.hpp"

#include <bit>
#include <cstring>

namespace shell::assets {
namespace {

// The four 64-bit lanes of SipHash. Each starts as a key half XORed with one of the standard
// initialisation constants.
struct SipState {
    std::uint64_t v0, v1, v2, v3;

    void round() noexcept {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }

    // SipHash's per-word step: the word is XORed into v3 before the round and into v0 after it.
    void absorb(std::uint64_t m) noexcept {
        v3 ^= m;
        round();  // one compression round: SipHash-1-3
        v0 ^= m;
    }
};

// Reads bytes p[0..7] as a little-endian word on any host, because byte 7 is shifted in first and
// ends in the top bits.
std::uint64_t load_le64(const unsigned char* p) noexcept {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | p[i];
    }
    return value;
}

std::uint64_t siphash13(std::string_view text, std::uint64_t k0, std::uint64_t k1) noexcept {
    SipState s{.v0 = k0 ^ 0x736f6d6570736575ULL,
               .v1 = k1 ^ 0x646f72616e646f6dULL,
               .v2 = k0 ^ 0x6c7967656e657261ULL,
               .v3 = k1 ^ 0x7465646279746573ULL};
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    // Only whole 8-byte words are absorbed here. For a 13-byte text, full is 8, so one word is
    // absorbed and five bytes remain for the last word.
    const std::size_t full = text.size() / 8 * 8;
    for (std::size_t i = 0; i < full; i += 8) {
        s.absorb(load_le64(bytes + i));
    }
    // The last word carries the length's low byte in its top byte. The leftover bytes sit below it
    // in little-endian order. For 13 bytes, the top byte is 13 and bytes 8..12 fill the low five
    // bytes.
    std::uint64_t last = static_cast<std::uint64_t>(text.size() & 0xff) << 56;
    for (std::size_t i = full; i < text.size(); ++i) {
        last |= static_cast<std::uint64_t>(bytes[i]) << (8 * (i - full));
    }
    s.absorb(last);
    // Finalisation marker followed by the three finalisation rounds of SipHash-1-3.
    s.v2 ^= 0xff;
    s.round();
    s.round();
    s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

// splitmix64's finaliser: a fixed bijection that gives a third number from the hash.
std::uint64_t mix(std::uint64_t z) noexcept {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

}  // namespace

PathHashes hash_path(std::string_view text, std::uint64_t key) noexcept {
    const std::uint64_t h = siphash13(text, key, 0);
    return PathHashes{.g = static_cast<std::uint32_t>(h >> 32),
                      .f1 = static_cast<std::uint32_t>(h),
                      .f2 = static_cast<std::uint32_t>(mix(h))};
}

}  // namespace shell::assets
