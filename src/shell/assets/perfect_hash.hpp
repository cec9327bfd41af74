#pragma once

// Perfect-hash maps over compiled-in data, in the "hash, displace and compress" form: a list of
// displacement pairs, the list of entries, and the 64-bit key the table was generated with. A key
// hashes to three 32-bit numbers (g, f1, f2); g picks a displacement pair (d1, d2), and
// (d2 + f1 * d1 + f2) mod the number of entries picks the one entry that can hold the key.
// The tables refer to static data only and own nothing.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace shell::assets {

struct Displacement {
    std::uint32_t d1 = 0;
    std::uint32_t d2 = 0;
};

struct PathHashes {
    std::uint32_t g = 0;
    std::uint32_t f1 = 0;
    std::uint32_t f2 = 0;
};

// SipHash-1-3 (https://www.aumasson.jp/siphash/siphash.pdf) of `text` under the 128-bit key
// (key, 0), spread into the three numbers of a lookup.
[[nodiscard]] PathHashes hash_path(std::string_view text, std::uint64_t key) noexcept;

// The entry index for hashes `h` under displacement `d` in a table of `entry_count` entries.
[[nodiscard]] constexpr std::size_t entry_index(const PathHashes& h, const Displacement& d,
                                                std::size_t entry_count) noexcept {
    const std::uint32_t mixed = d.d2 + h.f1 * d.d1 + h.f2;  // wraps modulo 2^32 by design
    return mixed % entry_count;
}

template <class V>
struct PerfectHashEntry {
    std::string_view key{};
    V value{};
};

template <class V>
struct PerfectHashMap {
    std::span<const Displacement> displacements{};
    std::span<const PerfectHashEntry<V>> entries{};
    std::uint64_t key = 0;

    // The entry whose key equals `path` byte for byte, or null. An empty table answers at once,
    // without hashing.
    [[nodiscard]] const PerfectHashEntry<V>* find(std::string_view path) const noexcept {
        if (displacements.empty() || entries.empty()) {
            return nullptr;
        }
        const PathHashes h = hash_path(path, key);
        const Displacement& d = displacements[h.g % displacements.size()];
        const PerfectHashEntry<V>& entry = entries[entry_index(h, d, entries.size())];
        return entry.key == path ? &entry : nullptr;
    }
};

}  // namespace shell::assets
