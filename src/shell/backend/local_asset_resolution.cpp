/*
 * Decodes a request path, refuses it if any segment is "..", then tries a fixed list of table
 * paths in order and tags the first hit with a MIME type chosen by its extension.
 * resolve_local_asset runs percent_decode and has_parent_segment before any lookup and
 * mime_type_for after one, so the lookup only ever sees decoded paths without a parent segment.
 */
#include "shell/backend/local_asset_resolution.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace shell::backend {

namespace {

// Matched against the lowercased extension, exactly and in order; the array's size (24) must equal
// the number of entries listed.
constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kMimeTypes{{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"avif", "image/avif"},
    {"ico", "image/vnd.microsoft.icon"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"wasm", "application/wasm"},
    {"txt", "text/plain"},
    {"xml", "application/xml"},
    {"mp4", "video/mp4"},
    {"webm", "video/webm"},
}};

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Each "%" needs two hex digits after it: "a%2Fb" gives "a/b", while "%4" at the end, "%zz" or
// "%00" give nothing at all.
std::optional<std::string> percent_decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hex_value(text[i + 1]);
        const int low = hex_value(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        const char decoded = static_cast<char>(high * 16 + low);
        if (decoded == '\0') return std::nullopt;
        out += decoded;
        i += 2;
    }
    return out;
}

// Splits on "/" and compares each whole segment, so "a/../b" and ".." match but "..." and "a..b"
// do not; the loop runs once more after the last "/" so a trailing ".." is checked too.
bool has_parent_segment(std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

std::optional<LocalAsset> resolve_local_asset(const AssetLookup& lookup,
                                              std::string_view request_path) {
    // Decoding comes first so an escaped "%2E%2E" is caught as "..".
    auto decoded = percent_decode(request_path);
    if (!decoded || has_parent_segment(*decoded)) return std::nullopt;
    std::string path = std::move(*decoded);
    while (!path.empty() && path.front() == '/') path.erase(path.begin());

    // Leading slashes are gone: "/docs" tries "docs", "docs.html", "docs/index.html"; "/docs/"
    // tries "docs/", "docs/.html", "docs/index.html".
    std::vector<std::string> candidates;
    if (path.empty()) {
        candidates.emplace_back("index.html");
    } else {
        candidates.push_back(path);
        candidates.push_back(path + ".html");
        if (path.back() == '/') {
            candidates.push_back(path + "index.html");
        } else {
            candidates.push_back(path + "/index.html");
        }
    }
    // The first candidate the lookup answers wins, so a file named exactly as requested beats its
    // ".html" and index forms.
    for (const std::string& candidate : candidates) {
        if (auto bytes = lookup(candidate)) {
            return LocalAsset{.path = candidate, .bytes = std::move(*bytes),
                              .mime_type = mime_type_for(candidate)};
        }
    }
    return std::nullopt;
}

// Only the last segment is searched for a dot, so "a.b/c" has no extension; "x.PNG" gives
// "image/png", and "file." gives an empty extension and falls to octet-stream.
std::string mime_type_for(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return "application/octet-stream";
    std::string extension(name.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [known, type] : kMimeTypes) {
        if (known == extension) return std::string(type);
    }
    return "application/octet-stream";
}

}  // namespace shell::backend
