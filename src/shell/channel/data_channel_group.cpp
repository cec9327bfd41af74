#include "shell/channel/data_channel_group.hpp"

#include <cstdint>
#include <string>

namespace shell::channel {

Status<GroupSettingsError> DataChannelGroup::initialise(const nlohmann::json& settings) {
    if (!settings.is_null()) {
        return Failure{GroupSettingsError{.reason = "the data-channel group takes no settings, "
                                                    "expected null"}};
    }
    return Unit{};
}

std::optional<Reply> DataChannelGroup::handle(std::string_view command, const nlohmann::json& args) {
    if (command != kDataChannelFetchName) {
        return std::nullopt;
    }
    // No channel is ever opened, so there is nothing to fetch from whichever channel is named.
    if (args.is_object()) {
        const auto id = args.find("id");
        // A parsed non-negative number is unsigned; a signed one is taken when it is not negative.
        const bool usable = id != args.end() &&
                            (id->is_number_unsigned() ||
                             (id->is_number_integer() && id->get<std::int64_t>() >= 0));
        if (usable) {
            return ReplyError{.text = "channel " + std::to_string(id->get<std::uint64_t>()) +
                                      " not found"};
        }
    }
    return ReplyError{.text = "channel not found"};
}

}  // namespace shell::channel
