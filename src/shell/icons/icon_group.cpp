/*
 * Reads the group directory of an icon group resource: a 6-byte header, then fixed 14-byte
 * entries, each turned into an IconGroupEntry. best_icon_entry makes one pass and keeps whichever
 * entry fits_better ranks above the current best, so ties keep the earlier entry. The bounds check
 * on the whole entry table comes before the loop. That is why the loop can dereference its reads
 * without testing them.
 */
#include "shell/icons/icon_group.hpp"

#include <algorithm>
#include <string>

namespace shell::icons {
namespace {

constexpr std::size_t directory_header_size = 6;  // idReserved, idType, idCount
// Within an entry: width at byte 0, height at 1, planes at 4, bit count at 6, image byte count at
// 8 and icon id at 12.
constexpr std::size_t directory_entry_size = 14;  // GRPICONDIRENTRY
constexpr std::uint16_t directory_type_icon = 1;  // 2 would be a cursor

IconLoadError malformed(const std::string& what) {
    return IconLoadError{.reason = "malformed icon group: " + what};
}

std::uint32_t edge(const IconGroupEntry& entry) { return std::max(entry.width, entry.height); }

// Orders entries by how well they fit: true when `a` is the better choice than `b` for `size`.
bool fits_better(const IconGroupEntry& a, const IconGroupEntry& b, std::uint32_t size) {
    // Example for size 48 with edges 32, 64 and 256: the ranks are 2, 1 and 1, and 64 wins as the
    // closer larger edge. For size 300 all three rank 2, and 256 wins as the largest.
    const auto rank = [size](const IconGroupEntry& e) {
        // 0: exact, 1: larger (the closer the better), 2: smaller (the larger the better).
        if (edge(e) == size) {
            return 0;
        }
        return edge(e) > size ? 1 : 2;
    };
    if (rank(a) != rank(b)) {
        return rank(a) < rank(b);
    }
    if (edge(a) != edge(b)) {
        return rank(a) == 1 ? edge(a) < edge(b) : edge(a) > edge(b);
    }
    // At equal edges the deeper image wins. At equal depth the result is false, so the entry
    // already held is kept.
    return a.bit_count > b.bit_count;
}

}  // namespace

Result<std::vector<IconGroupEntry>, IconLoadError> parse_icon_group(Bytes group) {
    const auto reserved = read_u16le(group, 0);
    const auto type = read_u16le(group, 2);
    const auto count = read_u16le(group, 4);
    if (!reserved || !type || !count) {
        return Failure{malformed("truncated header")};
    }
    if (*reserved != 0 || *type != directory_type_icon) {
        return Failure{malformed("not an icon directory")};
    }
    if (*count == 0) {
        return Failure{malformed("no images")};
    }
    // The count is at most 65535, so count × 14 cannot overflow size_t.
    if (!has_bytes(group, directory_header_size, std::size_t{*count} * directory_entry_size)) {
        return Failure{malformed(std::to_string(*count) + " entries do not fit in " +
                                 std::to_string(group.size()) + " bytes")};
    }
    std::vector<IconGroupEntry> entries;
    entries.reserve(*count);
    for (std::size_t i = 0; i < *count; ++i) {
        const std::size_t at = directory_header_size + i * directory_entry_size;
        // A stored 0 stands for 256 pixels, the only way a byte can hold that edge.
        const auto dimension = [](std::uint8_t stored) { return stored == 0 ? 256u : std::uint32_t{stored}; };
        entries.push_back(IconGroupEntry{
            .width = dimension(group[at]),
            .height = dimension(group[at + 1]),
            .bit_count = *read_u16le(group, at + 6),
            .planes = *read_u16le(group, at + 4),
            .bytes_in_resource = *read_u32le(group, at + 8),
            .icon_id = *read_u16le(group, at + 12),
        });
    }
    return entries;
}

std::optional<IconGroupEntry> best_icon_entry(const std::vector<IconGroupEntry>& entries, std::uint32_t size) {
    if (entries.empty()) {
        return std::nullopt;
    }
    // The search starts from the first entry, and only a strictly better entry replaces it, so the
    // listed order decides ties.
    const IconGroupEntry* best = &entries.front();
    for (const IconGroupEntry& entry : entries) {
        if (fits_better(entry, *best, size)) {
            best = &entry;
        }
    }
    return *best;
}

}  // namespace shell::icons
