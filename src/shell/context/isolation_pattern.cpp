/*
 * Serialises the isolation pattern; its one kind always gives the same JSON object.
 */
#include "shell/context/isolation_pattern.hpp"

namespace shell::context {

nlohmann::json IsolationPattern::to_json() const {
    switch (kind) {
        case Kind::Brownfield:
            break;
    }
    return nlohmann::json{{"pattern", "brownfield"}};
}

}  // namespace shell::context
