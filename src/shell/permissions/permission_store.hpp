#pragma once

// The answers the user gave to the sites' permission requests, per origin and kind, kept in one
// small JSON file in the data folder: read once when the shell starts, written again after each
// answer through a temporary file in the same folder that is then renamed over it, so that the
// file is always either the old list or the new one. A file that cannot be read as such a list
// is set aside under "<name>.damaged" and the store starts empty. A store without a file (an
// incognito window's) keeps its answers for the run only.
//
// Plain C++, used on the main thread only.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "shell/permissions/permission_kind.hpp"

namespace shell::permissions {

enum class Decision { Allowed, Refused };

// What an answer is about. `origin` is the serialised origin of the top document the request
// came from ("https://norvela.com"); `site` is the other site a storage-access request names,
// empty for every other kind.
struct PermissionKey {
    std::string origin{};
    PermissionKind kind = PermissionKind::Other;
    std::string site{};

    friend auto operator<=>(const PermissionKey&, const PermissionKey&) = default;
};

class PermissionStore {
public:
    struct Loaded;

    // Reads `file`. A missing file is an empty store; a damaged one is renamed to
    // "<file>.damaged" (replacing an older one) and gives an empty store, with the line to write
    // on standard error in `Loaded::warning`.
    [[nodiscard]] static Loaded load(std::filesystem::path file);
    // A store that keeps nothing on disk.
    [[nodiscard]] static PermissionStore in_memory();

    [[nodiscard]] std::optional<Decision> decision(const PermissionKey& key) const;

    // Keeps `decision` for `key` and, for a store with a file, writes the whole list again.
    // Gives the line for standard error when the file could not be written; the answer is kept
    // in memory all the same.
    [[nodiscard]] std::optional<std::string> remember(const PermissionKey& key, Decision decision);

    // The origins with `decision` for `kind`, in order.
    [[nodiscard]] std::vector<std::string> origins(PermissionKind kind, Decision decision) const;

    [[nodiscard]] const std::optional<std::filesystem::path>& file() const { return file_; }

private:
    PermissionStore() = default;
    std::optional<std::string> write() const;

    std::optional<std::filesystem::path> file_;
    std::map<PermissionKey, Decision> decisions_;
};

struct PermissionStore::Loaded {
    PermissionStore store;
    std::optional<std::string> warning;  // without the line break
};

// The name of the file in the data folder.
inline constexpr const char* kPermissionFileName = "permissions.json";

}  // namespace shell::permissions
