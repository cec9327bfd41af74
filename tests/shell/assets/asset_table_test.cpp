/*
 * Tests AssetTable against the empty table and against a fixture table built at test time: real
 * Brotli data laid out by FixtureMap into perfect-hash maps. The fixture owns every buffer the
 * table's spans view (stored_, both FixtureMaps, the hash arrays), so SetUp fills those first and
 * builds table_ last. The tests check four behaviours. lookup decompresses present entries. It
 * answers nothing for paths that are not stored byte for byte, or whose bytes do not decode.
 * list_files hands back the entries still compressed, in map order, and hashes_for_page puts the
 * shared hashes before a page's own.
 */
#include "shell/assets/asset_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fixture_table.hpp"

namespace shell::assets {
namespace {

using testing::brotli_compress;
using testing::FixtureMap;
using Bytes = std::vector<std::uint8_t>;

// Copies the characters of text as bytes, so expected contents compare directly with lookup's byte
// vectors.
Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(EmptyAssetTable, FindsNothingForAnyPath) {
    const AssetTable table = AssetTable::empty();
    // The empty path, a leading slash and a full address all miss the same way in a table with no
    // entries.
    for (const char* path : {"", "/", "index.html", "/index.html", "assets/app.js", "qel://localhost/"}) {
        EXPECT_FALSE(table.lookup(path).has_value()) << path;
        EXPECT_TRUE(table.hashes_for_page(path).empty()) << path;
    }
    EXPECT_TRUE(table.list_files().empty());
    // The empty table keeps the kEmptyTableKey hash key and no displacements in either of its
    // maps.
    EXPECT_EQ(table.files.key, kEmptyTableKey);
    EXPECT_TRUE(table.files.displacements.empty());
    EXPECT_TRUE(table.page_hashes.displacements.empty());
    // Nothing is checked here; the call only has to return on a table with no entries.
    table.prepare();
}

// Brotli of every file, plus entries whose stored bytes are broken on purpose.
class FixtureAssetTable : public ::testing::Test {
protected:
    static constexpr std::string_view kIndex = "<!doctype html><title>qel</title><p>bonjour</p>";
    static constexpr std::string_view kScript = "console.log('app_main');";

    // 2000 lines of about 55 bytes each give roughly 110 KB, so the data runs past a single output
    // chunk when decompressed.
    static std::string large_text() {
        std::string text;
        for (int i = 0; i < 2000; ++i) {
            text += "line " + std::to_string(i) + " of a file larger than one output chunk\n";
        }
        return text;
    }

    // Keeps the first half of a stream (1000 of 2000 bytes, say), so the data stops before the
    // stream's last block.
    static Bytes truncated(Bytes bytes) {
        bytes.resize(bytes.size() / 2);
        return bytes;
    }
    // A complete stream followed by one extra zero byte; lookup must refuse bytes left over after
    // the stream ends.
    static Bytes with_trailing_byte(Bytes bytes) {
        bytes.push_back(0x00);
        return bytes;
    }

    // A member, so the text that the expected bytes are built from lives as long as the test.
    std::string large_ = large_text();
    std::vector<Bytes> stored_;
    // Held through unique_ptr because FixtureMap cannot be copied and its views stay valid only
    // while it is not moved.
    std::unique_ptr<FixtureMap<std::span<const std::uint8_t>>> file_map_;
    // table_.shared_hashes views this array, so it must outlive table_; index_own_ holds only
    // index.html's own hashes.
    std::array<ContentHash, 2> shared_{ContentHash{.directive = CspDirective::ScriptSrc, .text = "'sha256-shared'"},
                                       ContentHash{.directive = CspDirective::StyleSrc, .text = "'sha256-style'"}};
    std::array<ContentHash, 1> index_own_{
        ContentHash{.directive = CspDirective::ScriptSrc, .text = "'sha256-index'"}};
    std::unique_ptr<FixtureMap<std::span<const ContentHash>>> page_map_;
    AssetTable table_;

    void SetUp() override {
        // Entry i of stored_ pairs with paths[i] below; the last three entries are broken on
        // purpose.
        stored_ = {brotli_compress(kIndex),
                   brotli_compress(kScript),
                   brotli_compress(""),
                   brotli_compress(large_),
                   bytes_of("not brotli at all"),
                   truncated(brotli_compress(large_)),
                   with_trailing_byte(brotli_compress(kIndex))};
        const char* paths[] = {"index.html", "assets/app_main.js", "empty.txt", "big/large.txt",
                               "corrupt.bin", "truncated.txt", "trailing.html"};
        // The spans point into stored_, which is fully built by now, so no later growth of it can
        // move them.
        std::vector<std::pair<std::string, std::span<const std::uint8_t>>> items;
        for (std::size_t i = 0; i < stored_.size(); ++i) {
            items.emplace_back(paths[i], stored_[i]);
        }
        file_map_ = std::make_unique<FixtureMap<std::span<const std::uint8_t>>>(std::move(items));
        // about.html maps to an empty span, so it stands for a page listed with no hashes of its
        // own.
        page_map_ = std::make_unique<FixtureMap<std::span<const ContentHash>>>(
            std::vector<std::pair<std::string, std::span<const ContentHash>>>{
                {"index.html", index_own_}, {"about.html", {}}});
        // table_ holds only views into the maps above, which is why it is assigned last.
        table_ = AssetTable{.files = file_map_->map(),
                            .shared_hashes = shared_,
                            .page_hashes = page_map_->map()};
    }
};

TEST_F(FixtureAssetTable, LookupDecompressesEachStoredFile) {
    EXPECT_EQ(table_.lookup("index.html"), bytes_of(kIndex));
    EXPECT_EQ(table_.lookup("assets/app_main.js"), bytes_of(kScript));
    // The empty text still compresses to a valid stream, so lookup returns an empty vector rather
    // than nullopt.
    EXPECT_EQ(table_.lookup("empty.txt"), Bytes{});  // present and empty, not absent
    EXPECT_EQ(table_.lookup("big/large.txt"), bytes_of(large_));
}

TEST_F(FixtureAssetTable, PathsNotInTheTableAreAbsent) {
    // Each path is a near miss, so matching must be exact. The 11-byte view is "index.html"
    // followed by a NUL, which the length keeps in the view.
    for (std::string_view path : {std::string_view(""), std::string_view("index.htm"),
                                  std::string_view("index.html/"), std::string_view("/index.html"),
                                  std::string_view("INDEX.HTML"), std::string_view("assets/app-main.js"),
                                  std::string_view("index.html\0", 11), std::string_view("big")}) {
        EXPECT_FALSE(table_.lookup(path).has_value()) << path;
    }
}

// A decode failure looks exactly like a missing path to the caller: nullopt in both cases.
TEST_F(FixtureAssetTable, StoredBytesThatDoNotDecompressAreAbsent) {
    EXPECT_FALSE(table_.lookup("corrupt.bin").has_value());
    EXPECT_FALSE(table_.lookup("truncated.txt").has_value());
    EXPECT_FALSE(table_.lookup("trailing.html").has_value());
}

TEST_F(FixtureAssetTable, ListFilesGivesEveryEntryInTableOrderStillCompressed) {
    const auto listed = table_.list_files();
    ASSERT_EQ(listed.size(), stored_.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
        // List order is the layout's entry_order, not insertion order, so it is compared with
        // file_map_->entries.
        EXPECT_EQ(listed[i].key, file_map_->entries[i].key);
        // Equal data pointers show that the listed values are views into stored_, not decompressed
        // copies.
        EXPECT_EQ(listed[i].value.data(), file_map_->entries[i].value.data());
    }
    const auto index = std::find_if(listed.begin(), listed.end(),
                                    [](const AssetFile& f) { return f.key == "index.html"; });
    ASSERT_NE(index, listed.end());
    // index.html's listed bytes equal stored_[0], i.e. the Brotli data as stored.
    EXPECT_EQ(Bytes(index->value.begin(), index->value.end()), stored_[0]);
}

TEST_F(FixtureAssetTable, PageHashesAreTheSharedOnesThenThePagesOwn) {
    EXPECT_EQ(table_.hashes_for_page("index.html"),
              (std::vector<ContentHash>{shared_[0], shared_[1], index_own_[0]}));
    EXPECT_EQ(table_.hashes_for_page("about.html"), (std::vector<ContentHash>{shared_[0], shared_[1]}));
    // A page the map does not know still gets the shared hashes, and nothing more.
    EXPECT_EQ(table_.hashes_for_page("missing.html"), (std::vector<ContentHash>{shared_[0], shared_[1]}));
}

}  // namespace
}  // namespace shell::assets
