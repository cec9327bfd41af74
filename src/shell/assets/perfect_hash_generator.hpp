#pragma once

// Builds the perfect-hash layout (see perfect_hash.hpp) for a set of keys: the table's key, the
// displacement pairs, and the order in which the entries must be laid down. Used by whatever
// generates compiled-in tables, and by the tests to make fixture tables.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "shell/assets/perfect_hash.hpp"

namespace shell::assets {

struct PerfectHashLayout {
    std::uint64_t key = 0;
    std::vector<Displacement> displacements{};
    // entry_order[i] is the index, in the keys given, of the key that entry i must hold.
    std::vector<std::size_t> entry_order{};
};

// Absent when `keys` holds a key twice: no layout can tell two equal keys apart. No keys give
// an empty layout.
[[nodiscard]] std::optional<PerfectHashLayout> generate_perfect_hash(
    std::span<const std::string_view> keys, std::uint64_t first_key = 0x243f6a8885a308d3ULL);

}  // namespace shell::assets
