/*
 * Serves lookups from the compiled-in perfect-hash maps: files are decompressed anew on every
 * lookup, and page hash lists are built fresh per call.
 */
#include "shell/assets/asset_table.hpp"

#include "shell/assets/brotli.hpp"

namespace shell::assets {

std::optional<std::vector<std::uint8_t>> AssetTable::lookup(std::string_view path) const {
    const AssetFile* file = files.find(path);
    if (file == nullptr) {
        return std::nullopt;
    }
    return brotli_decompress(file->value);
}

std::vector<ContentHash> AssetTable::hashes_for_page(std::string_view path) const {
    // A page with no entry of its own gets only the shared hashes.
    std::vector<ContentHash> hashes(shared_hashes.begin(), shared_hashes.end());
    if (const PageHashes* page = page_hashes.find(path)) {
        hashes.insert(hashes.end(), page->value.begin(), page->value.end());
    }
    return hashes;
}

}  // namespace shell::assets
