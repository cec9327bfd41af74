#include "shell/channel/reply_envelope.hpp"

#include <gtest/gtest.h>

namespace shell::channel {
namespace {

TEST(ReplyEnvelope, ErrorsTravelAsTheirTextValuesAsTaggedJson) {
    struct ErrorCase {
        std::string text;
        std::string wire;
    };
    const ErrorCase errors[] = {
        {std::string("Command a\0b not found", 21), std::string("Command a\0b not found", 21)},
        {"", ""},
        // A text that begins like a tagged string gets the error tag ahead of it.
        {"\x01[1]", "\x02\x01[1]"},
        {"\x02x", "\x02\x02x"},
        {"x\x01", "x\x01"},
    };
    for (const auto& c : errors) {
        EXPECT_EQ(encode_reply(ReplyError{.text = c.text}), c.wire);
    }

    struct ValueCase {
        nlohmann::json value;
        const char* wire;
    };
    const ValueCase values[] = {
        {nullptr, "\x01null"},
        {"text", "\x01\"text\""},
        {{1, 2}, "\x01[1,2]"},
        {{{"a", true}}, "\x01{\"a\":true}"},
        // A text that is not UTF-8 is replaced, never thrown over.
        {std::string("bad \xff"), "\x01\"bad \xef\xbf\xbd\""},
    };
    for (const auto& c : values) {
        EXPECT_EQ(encode_reply(ReplyValue{.value = c.value}), c.wire);
    }
}

}  // namespace
}  // namespace shell::channel
