#pragma once

// The data-channel group: carries data that the host streams to a page over channels it opens for
// a call. Its fetch command is the one group command that passes the access decision without a
// grant, from any origin. This shell never opens a channel, so every fetch answers that the
// channel does not exist.

#include "shell/channel/command_group.hpp"

#include <string_view>

namespace shell::channel {

inline constexpr std::string_view kDataChannelGroupName = "channel";
inline constexpr std::string_view kDataChannelFetchName = "fetch";
// The whole command string of a fetch, as a page sends it.
inline constexpr std::string_view kDataChannelFetchCommand = "plugin:channel|fetch";

class DataChannelGroup final : public CommandGroup {
public:
    [[nodiscard]] std::string_view name() const override { return kDataChannelGroupName; }
    // Has no settings: takes JSON null only.
    [[nodiscard]] Status<GroupSettingsError> initialise(const nlohmann::json& settings) override;
    // "fetch" with args {"id": n} answers the error "channel n not found"; with any other args
    // "channel not found". Every other command is not the group's.
    [[nodiscard]] std::optional<Reply> handle(std::string_view command,
                                              const nlohmann::json& args) override;
};

}  // namespace shell::channel
