#include "shell/channel/call_message.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shell::channel {
namespace {

using Kind = CallRejection::Kind;

const InvokeKey& run_key() {
    static const InvokeKey key = InvokeKey::draw();
    return key;
}

std::string with_key(const std::string& rest) {
    return R"({"key":")" + run_key().text() + "\"" + (rest.empty() ? "" : "," + rest) + "}";
}

TEST(CallMessage, DecodesTheBridgeForm) {
    auto call = decode_call_message(with_key(R"("cmd":"plugin:x|y","args":{"a":[1,"b"]})"), run_key());
    ASSERT_TRUE(call.ok()) << call.error().debug_text();
    EXPECT_EQ(call->command, "plugin:x|y");
    EXPECT_EQ(call->args, (nlohmann::json{{"a", {1, "b"}}}));

    auto bare = decode_call_message(with_key(R"("cmd":"greet")"), run_key());
    ASSERT_TRUE(bare.ok());
    EXPECT_TRUE(bare->args.is_null());

    // Text in commands and arguments comes through as UTF-8, escapes decoded.
    auto text = decode_call_message(with_key(R"("cmd":"caf\u00e9 \ud83d\ude00","args":"é")"), run_key());
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text->command, "caf\xc3\xa9 \xf0\x9f\x98\x80");
}

struct BadInput {
    const char* what;
    std::string text;
    Kind kind;
};

TEST(CallMessage, RejectsWhatIsNotACall) {
    const std::string key = run_key().text();
    std::string other_key = key;
    other_key[0] = other_key[0] == 'a' ? 'b' : 'a';
    std::string upper_key = key;
    for (auto& c : upper_key) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const bool key_has_letters = upper_key != key;

    std::vector<BadInput> cases = {
        {"empty text", "", Kind::NotACall},
        {"not JSON", "cmd=greet", Kind::NotACall},
        {"truncated", with_key(R"("cmd":"greet")").substr(0, 30), Kind::NotACall},
        {"trailing garbage", with_key(R"("cmd":"greet")") + "x", Kind::NotACall},
        {"array", "[\"" + key + "\",\"greet\"]", Kind::NotACall},
        {"string", "\"" + key + "\"", Kind::NotACall},
        {"number", "42", Kind::NotACall},
        {"null", "null", Kind::NotACall},
        {"invalid UTF-8 in a string", with_key("\"cmd\":\"gr\xff\xfe" "et\""), Kind::NotACall},
        {"overlong UTF-8", with_key("\"cmd\":\"\xc0\xaf\""), Kind::NotACall},
        {"lone surrogate escape", with_key(R"("cmd":"\ud800")"), Kind::NotACall},
        {"too large", with_key(R"("cmd":"greet","args":")" +
                               std::string(kMaxCallMessageBytes, 'a') + "\""),
         Kind::NotACall},
        {"no key", R"({"cmd":"greet"})", Kind::KeyMismatch},
        {"key not a string", R"({"key":12345678901234567890,"cmd":"greet"})", Kind::KeyMismatch},
        {"key null", R"({"key":null,"cmd":"greet"})", Kind::KeyMismatch},
        {"key in an array", R"({"key":[")" + key + R"("],"cmd":"greet"})", Kind::KeyMismatch},
        {"other key", R"({"key":")" + other_key + R"(","cmd":"greet"})", Kind::KeyMismatch},
        {"key with one more digit", R"({"key":")" + key + R"(0","cmd":"greet"})", Kind::KeyMismatch},
        {"key one digit short", R"({"key":")" + key.substr(1) + R"(","cmd":"greet"})",
         Kind::KeyMismatch},
        {"empty key", R"({"key":"","cmd":"greet"})", Kind::KeyMismatch},
        {"key with a NUL after it", R"({"key":")" + key + R"(\u0000","cmd":"greet"})",
         Kind::KeyMismatch},
        {"no command", with_key(""), Kind::InvalidCall},
        {"command a number", with_key(R"("cmd":7)"), Kind::InvalidCall},
        {"command null", with_key(R"("cmd":null)"), Kind::InvalidCall},
        {"command an object", with_key(R"("cmd":{"name":"greet"})"), Kind::InvalidCall},
    };
    if (key_has_letters) {
        cases.push_back({"key in upper case", R"({"key":")" + upper_key + R"(","cmd":"greet"})",
                         Kind::KeyMismatch});
    }
    for (const auto& input : cases) {
        SCOPED_TRACE(input.what);
        auto call = decode_call_message(input.text, run_key());
        ASSERT_FALSE(call.ok());
        EXPECT_EQ(call.error().kind, input.kind) << call.error().debug_text();
        EXPECT_EQ(call.error().debug_text().find(key), std::string::npos);
    }
}

TEST(CallMessage, DeepNestingIsReadWithoutRecursion) {
    // A page can post deeply nested arguments; reading and freeing them must not exhaust the stack.
    const std::size_t depth = 500000;
    const std::string args = std::string(depth, '[') + std::string(depth, ']');
    auto call = decode_call_message(with_key(R"("cmd":"greet","args":)" + args), run_key());
    ASSERT_TRUE(call.ok());
    EXPECT_TRUE(call->args.is_array());
}

}  // namespace
}  // namespace shell::channel
