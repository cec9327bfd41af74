#pragma once

// The page files compiled into the program, Brotli-compressed, with the content-security hashes
// of its pages. All of it refers to static data: the table owns nothing, frees nothing and never
// changes, so any thread may read it at any time without a lock.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "shell/assets/perfect_hash.hpp"

namespace shell::assets {

enum class CspDirective { ScriptSrc, StyleSrc };

// One hash for a page's content-security policy, e.g. "'sha256-…'".
struct ContentHash {
    CspDirective directive = CspDirective::ScriptSrc;
    std::string_view text{};
    friend bool operator==(const ContentHash&, const ContentHash&) = default;
};

using AssetFile = PerfectHashEntry<std::span<const std::uint8_t>>;  // path -> stored bytes
using PageHashes = PerfectHashEntry<std::span<const ContentHash>>;  // page path -> its hashes

// The key that the program's empty table carries; with no entries it is never used.
inline constexpr std::uint64_t kEmptyTableKey = 0x5ea1ed0f0000e1e0ULL;

struct AssetTable {
    PerfectHashMap<std::span<const std::uint8_t>> files{};
    std::span<const ContentHash> shared_hashes{};  // apply to every page
    PerfectHashMap<std::span<const ContentHash>> page_hashes{};

    // A table without files or hashes.
    [[nodiscard]] static constexpr AssetTable empty() noexcept {
        return AssetTable{.files = {.displacements = {}, .entries = {}, .key = kEmptyTableKey},
                          .shared_hashes = {},
                          .page_hashes = {.displacements = {}, .entries = {}, .key = kEmptyTableKey}};
    }

    // Called once by the shell when it sets the application up, after it has created the windows
    // of the window list. A compiled-in table has nothing to prepare.
    void prepare() const noexcept {}

    // The file at `path`, decompressed; absent when there is no such file or its stored bytes are
    // not a complete Brotli stream.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> lookup(std::string_view path) const;

    // Every file in table order, with its stored (compressed) bytes.
    [[nodiscard]] std::span<const AssetFile> list_files() const noexcept { return files.entries; }

    // The hashes that apply to the page at `path`: the shared ones, then the page's own.
    [[nodiscard]] std::vector<ContentHash> hashes_for_page(std::string_view path) const;
};

}  // namespace shell::assets
