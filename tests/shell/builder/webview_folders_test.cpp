#include "shell/builder/webview_folders.hpp"

#include <gtest/gtest.h>

namespace {

using shell::builder::window_webview_folders;

TEST(WebviewFolders, WindowDataDirectoryReplacesTheDataFolderOnly) {
    const shell::backend::WebviewFolders app{.data = "/home/u/.local/share/id",
                                             .cache = "/home/u/.cache/id"};
    EXPECT_EQ(window_webview_folders(app, std::nullopt), app);
    EXPECT_EQ(window_webview_folders(app, "/abs/profile").data, "/abs/profile");
    EXPECT_EQ(window_webview_folders(app, "second").data, "/home/u/.local/share/id/second");
    EXPECT_EQ(window_webview_folders(app, "second").cache, app.cache);
}

}  // namespace
