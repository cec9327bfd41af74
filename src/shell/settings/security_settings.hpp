#pragma once

// What the shell enforces on the pages it serves itself and on the page-to-host channel.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace shell::settings {

// A content-security policy: either the policy text as sent, or a map from directive name to the
// directive's sources. Ordered by directive name, byte by byte.
using ContentSecurityPolicy =
    std::variant<std::string, std::map<std::string, std::vector<std::string>>>;

// Whether the shell may add its own hashes and nonces to the policy of the pages it serves:
// either one flag that turns the change off for every directive, or the directives to leave alone.
using AssetCspSetting = std::variant<bool, std::vector<std::string>>;

struct AllowedPaths {
    std::vector<std::filesystem::path> allow{};
    friend bool operator==(const AllowedPaths&, const AllowedPaths&) = default;
};

struct AllowedAndDeniedPaths {
    std::vector<std::filesystem::path> allow{};
    std::vector<std::filesystem::path> deny{};
    bool require_literal_leading_dot = false;
    friend bool operator==(const AllowedAndDeniedPaths&, const AllowedAndDeniedPaths&) = default;
};

// The files that the asset protocol may serve from disk.
using AssetScope = std::variant<AllowedPaths, AllowedAndDeniedPaths>;

struct AssetProtocolSettings {
    AssetScope scope = AllowedPaths{};
    bool enable = false;
    friend bool operator==(const AssetProtocolSettings&, const AssetProtocolSettings&) = default;
};

// The page channel runs in the page itself.
struct BrownfieldPattern {
    friend bool operator==(BrownfieldPattern, BrownfieldPattern) = default;
};

// The page channel goes through an isolated frame served from `directory`.
struct IsolatedPattern {
    std::filesystem::path directory{};
    friend bool operator==(const IsolatedPattern&, const IsolatedPattern&) = default;
};

using PatternSetting = std::variant<BrownfieldPattern, IsolatedPattern>;

// A capability named by its identifier, or written out in full.
struct CapabilityReference {
    std::string identifier{};
    friend bool operator==(const CapabilityReference&, const CapabilityReference&) = default;
};
using CapabilityEntry = std::variant<CapabilityReference, nlohmann::json>;

// Extra response headers for the pages the shell serves itself, by header name (ordered byte by
// byte); each value as sent.
using ResponseHeaders = std::map<std::string, std::string>;

struct SecuritySettings {
    std::optional<ContentSecurityPolicy> csp{};
    std::optional<ContentSecurityPolicy> dev_csp{};  // in place of `csp` in development builds
    bool freeze_prototype = false;
    AssetCspSetting disable_asset_csp_modification = false;
    AssetProtocolSettings asset_protocol{};
    PatternSetting pattern = BrownfieldPattern{};
    std::vector<CapabilityEntry> capabilities{};
    std::optional<ResponseHeaders> headers{};
    friend bool operator==(const SecuritySettings&, const SecuritySettings&) = default;
};

}  // namespace shell::settings
