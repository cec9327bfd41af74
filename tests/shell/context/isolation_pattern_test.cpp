/*
 * Checks that a default IsolationPattern serialises to an object holding pattern "brownfield",
 * both as parsed JSON and as exact text.
 */
#include "shell/context/isolation_pattern.hpp"

#include <gtest/gtest.h>

namespace shell::context {
namespace {

TEST(IsolationPattern, SerialisesAsTheBrownfieldObject) {
    const nlohmann::json json = IsolationPattern{}.to_json();
    EXPECT_EQ(json, nlohmann::json::parse(R"({"pattern":"brownfield"})"));
    EXPECT_EQ(json.dump(), R"({"pattern":"brownfield"})");
}

}  // namespace
}  // namespace shell::context
