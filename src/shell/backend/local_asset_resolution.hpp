#pragma once

// What the shell's local protocol ("qel://localhost/<path>") answers, decided without GTK: the
// request's path is looked up in the application's compiled-in files with the usual fallbacks,
// and the answer carries a MIME type chosen by the file's extension.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell::backend {

// Decompressed bytes for a path of the asset table, absent when there is no such file.
using AssetLookup = std::function<std::optional<std::vector<std::uint8_t>>(std::string_view)>;

struct LocalAsset {
    std::string path;  // the table path that answered
    std::vector<std::uint8_t> bytes;
    std::string mime_type;
};

// Looks `request_path` (the address's path, "/" included) up as: the path itself, the path +
// ".html", the path + "/index.html"; the root ("" once the leading "/" is gone) is "index.html".
// Percent-escapes in the path are decoded first; a path that does not decode, or that holds a
// ".." segment, finds nothing. Absent when no candidate is in the table.
[[nodiscard]] std::optional<LocalAsset> resolve_local_asset(const AssetLookup& lookup,
                                                            std::string_view request_path);

// The MIME type for a file path by its extension; "application/octet-stream" for unknown ones.
[[nodiscard]] std::string mime_type_for(std::string_view path);

}  // namespace shell::backend
