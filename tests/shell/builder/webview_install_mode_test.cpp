/*
 * Checks which webview install modes name a fixed runtime folder, how applying a mode sets the
 * environment variable named by kFixedRuntimeVariable, and the debug text of a build error.
 */
#include "shell/builder/webview_install_mode.hpp"
#include "shell/builder/build_error.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using shell::builder::fixed_runtime_folder;
using namespace shell::settings;

TEST(WebviewInstallMode, OnlyTheFixedRuntimeNamesAFolder) {
    const std::optional<std::filesystem::path> exe_folder = "/opt/qel";
    // A fixed runtime path is resolved under the executable's folder: "runtime/wv2" under
    // "/opt/qel" gives "/opt/qel/runtime/wv2", and with no executable folder there is no result.
    EXPECT_EQ(fixed_runtime_folder(FixedRuntime{.path = "runtime/wv2"}, exe_folder),
              std::filesystem::path("/opt/qel/runtime/wv2"));
    EXPECT_EQ(fixed_runtime_folder(FixedRuntime{.path = "x"}, std::nullopt), std::nullopt);
    const WebviewInstallMode others[] = {SkipWebviewInstall{}, DownloadBootstrapper{.silent = true},
                                         EmbedBootstrapper{.silent = false},
                                         OfflineInstaller{.silent = true}};
    for (const auto& mode : others) EXPECT_EQ(fixed_runtime_folder(mode, exe_folder), std::nullopt);
}

TEST(WebviewInstallMode, SilentDownloadLeavesTheVariableAsItWas) {
    const std::string name(shell::builder::kFixedRuntimeVariable);
    // Starts unset, since the process environment is shared across tests.
    unsetenv(name.c_str());
    shell::builder::apply_webview_install_mode(DownloadBootstrapper{.silent = true});
    EXPECT_EQ(std::getenv(name.c_str()), nullptr);

    setenv(name.c_str(), "/given/by/the/user", 1);
    shell::builder::apply_webview_install_mode(DownloadBootstrapper{.silent = true});
    EXPECT_STREQ(std::getenv(name.c_str()), "/given/by/the/user");

    shell::builder::apply_webview_install_mode(FixedRuntime{.path = "wv2"});
    // Applying a fixed runtime overwrites the earlier value with the running executable's folder
    // joined with the path.
    const auto expected = *shell::builder::running_executable_folder() / "wv2";
    EXPECT_EQ(std::getenv(name.c_str()), expected.string());
    // Unset at the end so later tests in this process see no leftover value.
    unsetenv(name.c_str());
}

TEST(BuildError, DebugTextNamesTheKindWithItsDetails) {
    using shell::builder::BuildError;
    // The detail is appended inside parentheses after the kind's name, unquoted and unescaped.
    EXPECT_EQ((BuildError{.kind = BuildError::Kind::EventLoopCreation,
                          .detail = R"(NoDisplay("cannot open display: :5"))"}.debug_text()),
              R"(EventLoopCreation(NoDisplay("cannot open display: :5")))");
    EXPECT_EQ((BuildError{.kind = BuildError::Kind::PluginInitialization,
                          .detail = R"("window": invalid type)"}.debug_text()),
              R"(PluginInitialization("window": invalid type))");
}

}  // namespace
