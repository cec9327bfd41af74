#pragma once

// The resolved grant tables: which commands pages may call, from which origin, in which windows
// and webviews.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace shell::access {

using ScopeKey = std::uint64_t;

// A grant for pages of the application's own origin.
struct LocalGrantOrigin {
    friend bool operator==(LocalGrantOrigin, LocalGrantOrigin) = default;
};

// A grant for remote pages whose serialised address fits `address_pattern` (see glob.hpp).
struct RemoteGrantOrigin {
    std::string address_pattern{};
    friend bool operator==(const RemoteGrantOrigin&, const RemoteGrantOrigin&) = default;
};

using GrantOrigin = std::variant<LocalGrantOrigin, RemoteGrantOrigin>;

// One grant of one command.
struct GrantEntry {
    ScopeKey scope_key = 0;  // its scope values in AccessGrants::command_scopes
    std::vector<std::string> window_patterns;   // label patterns (glob.hpp)
    std::vector<std::string> webview_patterns;  // label patterns (glob.hpp)
    GrantOrigin origin = LocalGrantOrigin{};
    friend bool operator==(const GrantEntry&, const GrantEntry&) = default;
};

// Scope values granted and refused with a grant, or with a whole command group.
struct ScopeRecord {
    std::vector<nlohmann::json> allow{};
    std::vector<nlohmann::json> deny{};
    friend bool operator==(const ScopeRecord&, const ScopeRecord&) = default;
};

// Command string as a page sends it -> the grants for it, in stored order.
using GrantMap = std::map<std::string, std::vector<GrantEntry>, std::less<>>;

struct AccessGrants {
    GrantMap allowed_grants{};
    GrantMap denied_grants{};
    std::map<ScopeKey, ScopeRecord> command_scopes{};
    std::map<std::string, ScopeRecord, std::less<>> global_scopes{};  // by command group
    // When set, plain commands (not in the "plugin:" group form) from the application's own pages
    // are put to the gate like all others.
    bool own_catalogue = false;
    friend bool operator==(const AccessGrants&, const AccessGrants&) = default;
};

}  // namespace shell::access
