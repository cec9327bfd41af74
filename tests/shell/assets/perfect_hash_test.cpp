/*
 * Tests the perfect-hash generator and PerfectHashMap::find. Keys laid out through FixtureMap must
 * each find their own entry, and near-miss text must find none. Duplicate input must yield no
 * layout, and empty input an empty one. hash_path must be deterministic for a given table key and
 * change when the key changes.
 */
#include "shell/assets/perfect_hash.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "shell/assets/perfect_hash_generator.hpp"

#include "fixture_table.hpp"

namespace shell::assets {
namespace {

// Pairs each key with its index, so a found entry's value tells exactly which key it was placed
// for.
std::vector<std::pair<std::string, int>> numbered(const std::vector<std::string>& keys) {
    std::vector<std::pair<std::string, int>> items;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        items.emplace_back(keys[i], static_cast<int>(i));
    }
    return items;
}

TEST(PerfectHash, EveryKeyFindsItsOwnEntryAndNoOtherTextMatches) {
    // Many keys that share long prefixes and differ in one byte, as asset paths do.
    std::vector<std::string> keys;
    // 1200 paths that differ only by "_" against "-" and by their digits, plus the empty key and a
    // one-byte key.
    for (int i = 0; i < 600; ++i) {
        keys.push_back("assets/chunk_" + std::to_string(i) + ".js");
        keys.push_back("assets/chunk-" + std::to_string(i) + ".js");
    }
    keys.emplace_back("");
    keys.emplace_back("a");
    const testing::FixtureMap<int> fixture(numbered(keys));
    const PerfectHashMap<int> map = fixture.map();
    // When generation fails, FixtureMap returns early with no entries, so this size check also
    // proves the layout succeeded.
    ASSERT_EQ(map.entries.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto* entry = map.find(keys[i]);
        ASSERT_NE(entry, nullptr) << keys[i];
        EXPECT_EQ(entry->value, static_cast<int>(i)) << keys[i];
    }
    // Absent text: a number past the last key, a prefix, a directory part, an unused byte and a
    // change of case.
    for (const char* absent : {"assets/chunk_600.js", "assets/chunk_1.j", "b", "assets/", "A"}) {
        EXPECT_EQ(map.find(absent), nullptr) << absent;
    }
}

TEST(PerfectHash, LayoutPlacesEachKeyExactlyOnce) {
    const std::vector<std::string_view> keys = {"index.html", "about.html", "app.css", "app.js"};
    const auto layout = generate_perfect_hash(keys);
    ASSERT_TRUE(layout.has_value());
    // entry_order must be a permutation of 0..3, so each input key is placed exactly once.
    EXPECT_EQ(std::set<std::size_t>(layout->entry_order.begin(), layout->entry_order.end()),
              (std::set<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(layout->displacements.size(), 1u);  // five keys to a bucket
}

TEST(PerfectHash, DuplicateKeysHaveNoLayoutAndNoKeysAnEmptyOne) {
    const std::vector<std::string_view> twice = {"a.js", "b.js", "a.js"};
    // a.js appears twice, and generation refuses the whole set.
    EXPECT_FALSE(generate_perfect_hash(twice).has_value());

    const auto empty = generate_perfect_hash({});
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->displacements.empty());
    EXPECT_TRUE(empty->entry_order.empty());
    // A map with no entries still carries the layout's key; find must give null, not index the
    // empty displacements.
    const PerfectHashMap<int> map{.displacements = {}, .entries = {}, .key = empty->key};
    EXPECT_EQ(map.find(""), nullptr);
}

TEST(PerfectHash, HashDependsOnTheTableKey) {
    const PathHashes a = hash_path("index.html", 1);
    const PathHashes b = hash_path("index.html", 2);
    // At least one of g, f1 and f2 must differ between keys 1 and 2, and all three must repeat for
    // key 1.
    EXPECT_FALSE(a.g == b.g && a.f1 == b.f1 && a.f2 == b.f2);
    const PathHashes again = hash_path("index.html", 1);
    EXPECT_TRUE(a.g == again.g && a.f1 == again.f1 && a.f2 == again.f2);
}

}  // namespace
}  // namespace shell::assets
