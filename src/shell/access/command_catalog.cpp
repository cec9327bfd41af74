#include "shell/access/command_catalog.hpp"

#include <utility>

namespace shell::access {
namespace {

template <class Map>
std::optional<typename Map::mapped_type> replace_or_insert(Map& map, std::string key,
                                                           typename Map::mapped_type value) {
    // Catalogues are filled in ascending key order, so the end is the usual place of a new key and
    // the hint saves the search; a wrong hint only costs the ordinary search.
    const std::size_t size_before = map.size();
    const auto it = map.try_emplace(map.end(), std::move(key), std::move(value));
    if (map.size() != size_before) {
        return std::nullopt;
    }
    // try_emplace left `value` untouched, and `key` too (it is discarded here).
    return std::exchange(it->second, std::move(value));
}

}  // namespace

std::optional<CommandPermission> insert_permission(PermissionMap& permissions, std::string identifier,
                                                   CommandPermission permission) {
    return replace_or_insert(permissions, std::move(identifier), std::move(permission));
}

std::optional<CommandCatalog> insert_catalogue(CatalogueMap& catalogues, std::string name,
                                               CommandCatalog catalogue) {
    return replace_or_insert(catalogues, std::move(name), std::move(catalogue));
}

}  // namespace shell::access
