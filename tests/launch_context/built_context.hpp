#pragma once

// One launch context built the way the program builds it, shared by the tests that read it.

#include "launch_context/launch_context.hpp"

namespace qel::testing {

inline const shell::context::LaunchContext& built_context() {
    static const shell::context::LaunchContext context =
        make_launch_context(shell::assets::AssetTable::empty());
    return context;
}

// The web host the build was configured with, as the test build received it.
inline constexpr std::string_view kExpectedWebHost = QEL_EXPECTED_WEB_HOST;

}  // namespace qel::testing
