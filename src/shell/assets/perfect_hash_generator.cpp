/*
 * Finds a displacement layout for a set of keys. Keys are grouped into buckets by g. Buckets are
 * then placed largest first: for each one, the first (d1, d2) pair is searched for that sends
 * every key in it to a free entry, with no two keys sharing an entry. If some bucket has no such
 * pair, the attempt under that table key fails, and generate_perfect_hash retries under the next
 * key. Duplicate keys are rejected first: they hash alike under every key, so the retries would
 * never end.
 */
#include "shell/assets/perfect_hash_generator.hpp"

#include <algorithm>
#include <numeric>

namespace shell::assets {
namespace {

// Sets the average bucket size: bucket_count is n divided by five, rounded up. For 12 keys that is
// 3 buckets, and for 5 keys, 1.
constexpr std::size_t kKeysPerBucket = 5;

std::optional<PerfectHashLayout> try_key(std::span<const std::string_view> keys, std::uint64_t key) {
    const std::size_t n = keys.size();
    const std::size_t bucket_count = (n + kKeysPerBucket - 1) / kKeysPerBucket;
    std::vector<PathHashes> hashes(n);
    std::vector<std::vector<std::size_t>> buckets(bucket_count);
    for (std::size_t i = 0; i < n; ++i) {
        hashes[i] = hash_path(keys[i], key);
        buckets[hashes[i].g % bucket_count].push_back(i);
    }
    std::vector<std::size_t> bucket_order(bucket_count);
    std::iota(bucket_order.begin(), bucket_order.end(), std::size_t{0});
    // Big buckets are the hardest to fit, so they go first while most entries are still free. The
    // sort is stable, so equal-sized buckets keep their index order and a given key always yields
    // the same layout.
    std::stable_sort(bucket_order.begin(), bucket_order.end(), [&](std::size_t a, std::size_t b) {
        return buckets[a].size() > buckets[b].size();
    });

    PerfectHashLayout layout{.key = key,
                             .displacements = std::vector<Displacement>(bucket_count),
                             .entry_order = std::vector<std::size_t>(n)};
    std::vector<bool> taken(n, false);
    std::vector<std::size_t> tried;
    for (const std::size_t b : bucket_order) {
        bool placed = false;
        // Both d1 and d2 run over 0..n-1, so each bucket tries at most n² pairs. Smaller d1 values
        // are preferred.
        for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
            for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
                const Displacement d{.d1 = d1, .d2 = d2};
                tried.clear();
                bool fits = true;
                for (const std::size_t k : buckets[b]) {
                    const std::size_t slot = entry_index(hashes[k], d, n);
                    // The tried list catches two keys of the same bucket landing on one entry
                    // under this pair. An empty bucket never enters the loop, keeps the pair (0,
                    // 0) and takes no entry.
                    if (taken[slot] || std::find(tried.begin(), tried.end(), slot) != tried.end()) {
                        fits = false;
                        break;
                    }
                    tried.push_back(slot);
                }
                if (!fits) {
                    continue;
                }
                // tried[j] is the slot of buckets[b][j]: on success the loop above pushed exactly
                // one slot per key, in bucket order.
                for (std::size_t j = 0; j < buckets[b].size(); ++j) {
                    taken[tried[j]] = true;
                    layout.entry_order[tried[j]] = buckets[b][j];
                }
                layout.displacements[b] = d;
                placed = true;
            }
        }
        if (!placed) {
            return std::nullopt;
        }
    }
    return layout;
}

}  // namespace

std::optional<PerfectHashLayout> generate_perfect_hash(std::span<const std::string_view> keys,
                                                       std::uint64_t first_key) {
    std::vector<std::string_view> sorted(keys.begin(), keys.end());
    std::sort(sorted.begin(), sorted.end());
    // Sorting a copy puts equal keys next to each other, so one adjacent_find finds any duplicate.
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
        return std::nullopt;
    }
    // With no keys, the layout has neither displacements nor entries, which PerfectHashMap::find
    // answers as empty without hashing.
    if (keys.empty()) {
        return PerfectHashLayout{.key = first_key, .displacements = {}, .entry_order = {}};
    }
    // Distinct keys whose hashes collide in full cannot be placed under one key; a new key (the
    // next value of a Weyl sequence) gives them new hashes.
    std::uint64_t key = first_key;
    while (true) {
        // The keys are passed in their given order, not sorted, so entry_order indexes into the
        // caller's span.
        if (auto layout = try_key(keys, key)) {
            return layout;
        }
        key += 0x9e3779b97f4a7c15ULL;
    }
}

}  // namespace shell::assets
