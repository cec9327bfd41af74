#pragma once

// A small asset table made at test time: real Brotli data (libbrotlienc) laid out by the shell's
// perfect-hash generator. The fixture owns the bytes that the table's views point into.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <brotli/encode.h>

#include "shell/assets/asset_table.hpp"
#include "shell/assets/perfect_hash_generator.hpp"

namespace shell::assets::testing {

inline std::vector<std::uint8_t> brotli_compress(std::string_view text) {
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()));
    std::size_t size = out.size();
    const bool ok = BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW,
                                          BROTLI_MODE_TEXT, text.size(),
                                          reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                          out.data());
    out.resize(ok ? size : 0);
    return out;
}

template <class V>
struct FixtureMap {
    std::vector<std::string> keys;
    std::vector<V> values;
    std::vector<Displacement> displacements;
    std::vector<PerfectHashEntry<V>> entries;
    std::uint64_t key = 0;

    // Lays out `items` (key -> value); the views stay valid while the fixture lives and is not moved.
    explicit FixtureMap(std::vector<std::pair<std::string, V>> items) {
        for (auto& [k, v] : items) {
            keys.push_back(std::move(k));
            values.push_back(std::move(v));
        }
        std::vector<std::string_view> views(keys.begin(), keys.end());
        auto layout = generate_perfect_hash(views);
        if (!layout) {
            return;
        }
        key = layout->key;
        displacements = layout->displacements;
        for (const std::size_t i : layout->entry_order) {
            entries.push_back(PerfectHashEntry<V>{.key = keys[i], .value = values[i]});
        }
    }
    FixtureMap(const FixtureMap&) = delete;
    FixtureMap& operator=(const FixtureMap&) = delete;

    [[nodiscard]] PerfectHashMap<V> map() const {
        return PerfectHashMap<V>{.displacements = displacements, .entries = entries, .key = key};
    }
};

}  // namespace shell::assets::testing
