#pragma once

// The run-time authority over the page-to-host channel: built once from the catalogues and the
// grants, it answers whether a call of a command, from a page of a given origin in a given window
// and webview, may run.

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/access/access_grants.hpp"
#include "shell/access/command_catalog.hpp"
#include "shell/url/url.hpp"

namespace shell::access {

// Where a call comes from, as the host worked it out from the calling page's address.
struct LocalOrigin {};
struct RemoteOrigin {
    url::Url address{};
};
using CallOrigin = std::variant<LocalOrigin, RemoteOrigin>;

// What the shell derives from scope values while it runs, behind a lock of its own. Moving one
// is only sound before it is shared, which is when the gate is moved.
class ScopeStateTable {
public:
    ScopeStateTable() = default;
    ScopeStateTable(ScopeStateTable&& other) noexcept;
    ScopeStateTable& operator=(ScopeStateTable&& other) noexcept;

    [[nodiscard]] bool empty() const;

private:
    mutable std::mutex lock_;
    std::map<std::string, nlohmann::json, std::less<>> values_;
};

class AccessGate {
public:
    // Takes both inputs over. Creates one empty state table per command scope key.
    AccessGate(CatalogueMap&& catalogues, AccessGrants&& grants);

    AccessGate(AccessGate&&) noexcept = default;
    AccessGate& operator=(AccessGate&&) noexcept = default;
    AccessGate(const AccessGate&) = delete;
    AccessGate& operator=(const AccessGate&) = delete;

    // No access = std::nullopt. Otherwise the entries that grant the call (copies, stored order).
    // A denial whose origin fits refuses the call whatever else is granted; labels play no part in
    // a denial. An allowing entry counts when its origin fits and one of its webview patterns fits
    // `webview_label` or one of its window patterns fits `window_label`.
    [[nodiscard]] std::optional<std::vector<GrantEntry>> resolve(std::string_view command,
                                                                 std::string_view window_label,
                                                                 std::string_view webview_label,
                                                                 const CallOrigin& origin) const;

    // Whether plain commands from the application's own pages go through the gate too.
    [[nodiscard]] bool own_catalogue() const { return own_catalogue_; }

    [[nodiscard]] const CatalogueMap& catalogues() const { return catalogues_; }
    [[nodiscard]] const GrantMap& allowed_grants() const { return allowed_grants_; }
    [[nodiscard]] const GrantMap& denied_grants() const { return denied_grants_; }
    [[nodiscard]] const std::map<ScopeKey, ScopeRecord>& command_scopes() const {
        return command_scopes_;
    }
    [[nodiscard]] const std::map<std::string, ScopeRecord, std::less<>>& global_scopes() const {
        return global_scopes_;
    }
    [[nodiscard]] const std::map<ScopeKey, ScopeStateTable>& command_scope_states() const {
        return command_scope_states_;
    }
    [[nodiscard]] const ScopeStateTable& global_scope_state() const { return global_scope_state_; }

private:
    CatalogueMap catalogues_;
    GrantMap allowed_grants_;
    GrantMap denied_grants_;
    std::map<ScopeKey, ScopeRecord> command_scopes_;
    std::map<std::string, ScopeRecord, std::less<>> global_scopes_;
    std::map<ScopeKey, ScopeStateTable> command_scope_states_;
    ScopeStateTable global_scope_state_;
    bool own_catalogue_ = false;
};

}  // namespace shell::access
