// A program with the application's resources embedded by qel_embed_resources, as the qel
// executable has them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "shell/icons/embedded_resources.hpp"
#include "shell/icons/icon_fixtures.hpp"
#include "shell/icons/window_icon.hpp"

namespace {

// Reference PNGs against which the decoded icon is compared pixel for pixel.
const std::filesystem::path group_images = std::filesystem::path{QEL_SOURCE_DIR} / "resources" / "icons";

class WindowIconEmbedded : public testing::Test {
protected:
    // GDK_SCALE is cleared before and after each test so each one starts at scale 1 and the
    // scale-2 test leaves nothing behind.
    void SetUp() override { unsetenv("GDK_SCALE"); }
    void TearDown() override { unsetenv("GDK_SCALE"); }
};

TEST_F(WindowIconEmbedded, TheEmbeddedBytesAreTheCompiledResourceFile) {
    const auto embedded = shell::icons::embedded_resource_file();
    ASSERT_TRUE(embedded.has_value());
    const auto compiled = qel_test::icons::read_file(QEL_RESOURCE_FILE);
    // The four-iterator std::equal also fails when the two lengths differ.
    EXPECT_TRUE(std::equal(embedded->begin(), embedded->end(), compiled.begin(), compiled.end()));
}

TEST_F(WindowIconEmbedded, IsThe32PixelImageOnADisplayOfScale1) {
    const auto icon = shell::icons::load_default_window_icon();
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->width, 32u);
    EXPECT_EQ(icon->height, 32u);
    EXPECT_EQ(*icon, qel_test::icons::read_png(group_images / "32.png"));
}

TEST_F(WindowIconEmbedded, IsThe64PixelImageOnADisplayOfScale2) {
    ASSERT_EQ(setenv("GDK_SCALE", "2", 1), 0);
    const auto icon = shell::icons::load_default_window_icon();
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(*icon, qel_test::icons::read_png(group_images / "64.png"));
}

TEST_F(WindowIconEmbedded, LoadsOnAWorkerThreadWithoutADisplay) {
    // With no display variables set, loading must not rely on a display connection.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::optional<shell::icons::Image> icon;
    std::thread worker([&icon] { icon = shell::icons::load_default_window_icon(); });
    worker.join();
    ASSERT_TRUE(icon.has_value());
    // 32 × 32 pixels at 4 bytes each is 4096 bytes, the scale-1 image.
    EXPECT_EQ(icon->rgba.size(), 4096u);
}

}  // namespace
