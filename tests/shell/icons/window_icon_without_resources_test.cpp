// A program linked without the embedded resource section.
#include <gtest/gtest.h>

#include "shell/icons/embedded_resources.hpp"
#include "shell/icons/window_icon.hpp"

namespace {

TEST(WindowIconWithoutResources, IsAbsentAndNothingIsPrinted) {
    EXPECT_FALSE(shell::icons::embedded_resource_file().has_value());

    // Both streams are captured to show that a missing resource section shows up only as the empty
    // result, with nothing printed.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const auto icon = shell::icons::load_default_window_icon();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(icon.has_value());
}

}  // namespace
