/*
 * Tests resolve_local_asset and mime_type_for with an in-memory lookup whose files each hold their
 * own path, so the bytes returned show which entry answered. Root and empty requests go to
 * index.html, and a path without an extension to its .html file. A directory goes to its
 * index.html, and percent escapes are decoded. Unknown paths, dot segments, malformed escapes and
 * an encoded NUL give nothing, and so does every request against the empty table. MIME types come
 * from the extension regardless of case, with application/octet-stream otherwise.
 */
#include "shell/backend/local_asset_resolution.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "shell/assets/asset_table.hpp"

namespace {

using shell::backend::AssetLookup;
using shell::backend::mime_type_for;
using shell::backend::resolve_local_asset;

// A table of a few files, each holding its own path as content.
AssetLookup fixture_lookup() {
    // std::less<> lets find take the string_view path without building a string.
    static const std::map<std::string, std::string, std::less<>> files = {
        {"index.html", "index.html"},   {"about.html", "about.html"},
        {"docs/index.html", "docs/index.html"}, {"app.js", "app.js"},
        {"a b.css", "a b.css"},
    };
    return [](std::string_view path) -> std::optional<std::vector<std::uint8_t>> {
        auto found = files.find(path);
        if (found == files.end()) return std::nullopt;
        return std::vector<std::uint8_t>(found->second.begin(), found->second.end());
    };
}

TEST(LocalAssetResolution, FallsBackToHtmlAndIndexPages) {
    struct Case {
        const char* request;
        const char* answered_by;
        const char* mime;
    };
    // Each case gives the request, the table path expected to answer it and the MIME type of that
    // path.
    const Case cases[] = {
        {"/", "index.html", "text/html"},
        {"", "index.html", "text/html"},
        {"/index.html", "index.html", "text/html"},
        {"/about", "about.html", "text/html"},
        {"/docs", "docs/index.html", "text/html"},
        {"/docs/", "docs/index.html", "text/html"},
        {"/app.js", "app.js", "text/javascript"},
        {"/a%20b.css", "a b.css", "text/css"},
    };
    const auto lookup = fixture_lookup();
    for (const Case& c : cases) {
        const auto asset = resolve_local_asset(lookup, c.request);
        ASSERT_TRUE(asset) << c.request;
        EXPECT_EQ(asset->path, c.answered_by) << c.request;
        // A file's content equals its path, so this checks the bytes came from answered_by itself.
        EXPECT_EQ(std::string(asset->bytes.begin(), asset->bytes.end()), c.answered_by);
        EXPECT_EQ(asset->mime_type, c.mime) << c.request;
    }
}

TEST(LocalAssetResolution, FindsNothingForUnknownEscapingOrMalformedPaths) {
    const auto lookup = fixture_lookup();
    // /docs/../index.html is refused even though index.html exists, as is its escaped form; "%"
    // with nothing after it and "%zz" are malformed escapes.
    for (const char* request : {"/missing", "/docs/../index.html", "/..", "/%2e%2e/index.html",
                                "/app.js%", "/app%zz.js", "/index.html%00"}) {
        EXPECT_FALSE(resolve_local_asset(lookup, request)) << request;
    }
}

TEST(LocalAssetResolution, EmptyTableAnswersNothingRootAndIndexIncluded) {
    // With no entries, even the root and index fallbacks find nothing.
    const auto table = shell::assets::AssetTable::empty();
    const AssetLookup lookup = [&table](std::string_view path) { return table.lookup(path); };
    for (const char* request : {"/", "", "/index.html", "/index", "/app", "/a/b/c.js"}) {
        EXPECT_FALSE(resolve_local_asset(lookup, request)) << request;
    }
}

TEST(LocalAssetResolution, MimeTypeByExtension) {
    EXPECT_EQ(mime_type_for("x/y/page.HTML"), "text/html");
    EXPECT_EQ(mime_type_for("icon.svg"), "image/svg+xml");
    EXPECT_EQ(mime_type_for("module.wasm"), "application/wasm");
    EXPECT_EQ(mime_type_for("data.bin"), "application/octet-stream");
    // The dot in the directory name is not an extension; README has none, so the default type
    // applies.
    EXPECT_EQ(mime_type_for("dir.d/README"), "application/octet-stream");
}

}  // namespace
