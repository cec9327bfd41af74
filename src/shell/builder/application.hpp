#pragma once

// The shell's own record of the application it runs: the launch context taken apart. It is made
// once while the shell is built and lives until the process ends (the process ends inside the
// event loop, so it is never destroyed).

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/access/access_gate.hpp"
#include "shell/assets/asset_table.hpp"
#include "shell/channel/command_registry.hpp"
#include "shell/channel/invoke_key.hpp"
#include "shell/context/isolation_pattern.hpp"
#include "shell/icons/image.hpp"
#include "shell/identity/package_identity.hpp"
#include "shell/settings/shell_settings.hpp"

namespace shell::builder {

// The access gate with the lock under which the shell asks it.
struct GuardedAccessGate {
    explicit GuardedAccessGate(access::AccessGate&& taken) : gate(std::move(taken)) {}
    std::mutex lock;
    access::AccessGate gate;
};

struct Application {
    settings::ShellSettings settings;
    identity::PackageIdentity identity;
    std::optional<icons::Image> window_icon;
    std::optional<std::vector<std::uint8_t>> app_icon_bytes;
    assets::AssetTable asset_table;
    std::shared_ptr<GuardedAccessGate> access_gate;
    std::shared_ptr<const context::IsolationPattern> isolation_pattern;
    std::shared_ptr<const std::optional<std::vector<std::string>>> global_scripts;
    channel::InvokeKey invoke_key;
    // The built-in command groups, registered while the shell is built.
    std::shared_ptr<const channel::CommandRegistry> command_groups;
};

}  // namespace shell::builder
