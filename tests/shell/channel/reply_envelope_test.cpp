#include "shell/channel/reply_envelope.hpp"

#include <gtest/gtest.h>

namespace shell::channel {
namespace {

TEST(ReplyEnvelope, ErrorsTravelAsTheirTextValuesWrapped) {
    const auto error = encode_reply(ReplyError{.text = std::string("Command a\0b not found", 21)});
    EXPECT_EQ(error.kind, WireReply::Kind::ErrorText);
    EXPECT_EQ(error.text, std::string("Command a\0b not found", 21));

    struct Case {
        nlohmann::json value;
        const char* wire;
    };
    const Case cases[] = {
        {nullptr, "[null]"},
        {"text", R"(["text"])"},
        {{1, 2}, "[[1,2]]"},
        {{{"a", true}}, R"([{"a":true}])"},
        // A text that is not UTF-8 is replaced, never thrown over.
        {std::string("bad \xff"), "[\"bad \xef\xbf\xbd\"]"},
    };
    for (const auto& c : cases) {
        const auto wire = encode_reply(ReplyValue{.value = c.value});
        EXPECT_EQ(wire.kind, WireReply::Kind::ValueJson);
        EXPECT_EQ(wire.text, c.wire);
    }
}

}  // namespace
}  // namespace shell::channel
