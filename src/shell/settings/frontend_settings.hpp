#pragma once

// Where the application's pages come from, and the build-time commands around them.

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shell/url/url.hpp"

namespace shell::settings {

// The frontend: a served address, one folder of built pages, or a list of files.
using FrontendAddress =
    std::variant<url::Url, std::filesystem::path, std::vector<std::filesystem::path>>;

// A build-time command: the command text alone, or with the folder to run it in.
struct ScriptInFolder {
    std::string script{};
    std::optional<std::string> cwd{};
    friend bool operator==(const ScriptInFolder&, const ScriptInFolder&) = default;
};
using HookCommand = std::variant<std::string, ScriptInFolder>;

// The command that runs the application during development: the command alone, or with a folder
// and arguments.
struct RunnerWithArguments {
    std::string cmd{};
    std::optional<std::string> cwd{};
    std::optional<std::vector<std::string>> args{};
    friend bool operator==(const RunnerWithArguments&, const RunnerWithArguments&) = default;
};
using RunnerCommand = std::variant<std::string, RunnerWithArguments>;

struct FrontendSettings {
    std::optional<RunnerCommand> runner{};
    std::optional<url::Url> dev_url{};
    std::optional<FrontendAddress> frontend_address{};
    std::optional<HookCommand> before_dev_command{};
    std::optional<HookCommand> before_build_command{};
    std::optional<HookCommand> before_bundle_command{};
    std::optional<std::vector<std::string>> features{};
    std::vector<std::filesystem::path> additional_watch_folders{};
    bool remove_unused_commands = false;
    bool watch_frontend = true;
    friend bool operator==(const FrontendSettings&, const FrontendSettings&) = default;
};

}  // namespace shell::settings
