#pragma once

// How the page channel is wired into pages. The shell offers one pattern here: "brownfield", in
// which the channel runs in the page itself; it carries no data.

#include <nlohmann/json.hpp>

namespace shell::context {

struct IsolationPattern {
    enum class Kind { Brownfield };
    Kind kind = Kind::Brownfield;

    // {"pattern":"brownfield"}
    [[nodiscard]] nlohmann::json to_json() const;

    friend bool operator==(IsolationPattern, IsolationPattern) = default;
};

}  // namespace shell::context
