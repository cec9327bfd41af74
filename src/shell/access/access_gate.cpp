/*
 * Implements the gate's moves and its access decision. A scope state table is moved only under the
 * lock of its source, and under both locks when it is assigned. resolve looks at denials first and
 * stops at the first one whose origin fits. Only then does it collect the allowing entries of the
 * command whose origin and labels fit.
 */
#include "shell/access/access_gate.hpp"

#include <algorithm>

#include "shell/access/glob.hpp"

namespace shell::access {

// Only `other` is locked, since the object being built is not yet visible to any other thread.
ScopeStateTable::ScopeStateTable(ScopeStateTable&& other) noexcept {
    const std::lock_guard guard(other.lock_);
    values_ = std::move(other.values_);
}

ScopeStateTable& ScopeStateTable::operator=(ScopeStateTable&& other) noexcept {
    // A self-move would lock the same mutex twice, so it is skipped; std::scoped_lock takes both
    // mutexes with deadlock avoidance.
    if (this != &other) {
        const std::scoped_lock guard(lock_, other.lock_);
        values_ = std::move(other.values_);
    }
    return *this;
}

bool ScopeStateTable::empty() const {
    const std::lock_guard guard(lock_);
    return values_.empty();
}

namespace {

// A local grant fits only a local call. A remote grant fits only a remote call whose serialised
// href matches its pattern, so a local call never fits a remote grant.
bool origin_fits(const GrantOrigin& granted, const CallOrigin& call) {
    if (std::holds_alternative<LocalGrantOrigin>(granted)) {
        return std::holds_alternative<LocalOrigin>(call);
    }
    const auto* remote = std::get_if<RemoteOrigin>(&call);
    return remote != nullptr &&
           glob_matches(std::get<RemoteGrantOrigin>(granted).address_pattern, remote->address.href());
}

bool any_fits(const std::vector<std::string>& patterns, std::string_view label) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [label](const std::string& pattern) { return glob_matches(pattern, label); });
}

}  // namespace

AccessGate::AccessGate(CatalogueMap&& catalogues, AccessGrants&& grants)
    : catalogues_(std::move(catalogues)),
      allowed_grants_(std::move(grants.allowed_grants)),
      denied_grants_(std::move(grants.denied_grants)),
      command_scopes_(std::move(grants.command_scopes)),
      global_scopes_(std::move(grants.global_scopes)),
      own_catalogue_(grants.own_catalogue) {
    for (const auto& entry : command_scopes_) {
        // command_scopes_ is walked in ascending key order, so the end hint is always the
        // insertion point; each table is default-constructed and empty.
        command_scope_states_.try_emplace(command_scope_states_.end(), entry.first);
    }
}

std::optional<std::vector<GrantEntry>> AccessGate::resolve(std::string_view command,
                                                           std::string_view window_label,
                                                           std::string_view webview_label,
                                                           const CallOrigin& origin) const {
    if (const auto denied = denied_grants_.find(command); denied != denied_grants_.end()) {
        for (const GrantEntry& entry : denied->second) {
            if (origin_fits(entry.origin, origin)) {
                return std::nullopt;
            }
        }
    }
    const auto allowed = allowed_grants_.find(command);
    if (allowed == allowed_grants_.end()) {
        return std::nullopt;
    }
    std::vector<GrantEntry> granting;
    for (const GrantEntry& entry : allowed->second) {
        // For example, an entry with window patterns {"main"} and no webview patterns grants a
        // call from window "main" in any webview, provided its origin fits.
        if (origin_fits(entry.origin, origin) &&
            (any_fits(entry.webview_patterns, webview_label) ||
             any_fits(entry.window_patterns, window_label))) {
            granting.push_back(entry);
        }
    }
    // A returned vector is therefore never empty: no fitting entry means no access.
    if (granting.empty()) {
        return std::nullopt;
    }
    return granting;
}

}  // namespace shell::access
