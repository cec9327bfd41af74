#pragma once

// What the host answers a page call with: a value that resolves the page's Promise, or an error
// text that rejects it.

#include <nlohmann/json.hpp>

#include <string>
#include <variant>

namespace shell::channel {

struct ReplyValue {
    nlohmann::json value;
};

struct ReplyError {
    std::string text;
};

using Reply = std::variant<ReplyValue, ReplyError>;

}  // namespace shell::channel
