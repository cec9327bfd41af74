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

std::string with_key(const std::string& call) { return run_key().text() + call; }

TEST(CallMessage, DecodesTheBridgeForm) {
    auto call = decode_call_message(with_key(R"(["plugin:x|y",{"a":[1,"b"]}])"), run_key());
    ASSERT_TRUE(call.ok()) << call.error().debug_text();
    EXPECT_EQ(call->command, "plugin:x|y");
    EXPECT_EQ(call->args, (nlohmann::json{{"a", {1, "b"}}}));

    auto bare = decode_call_message(with_key(R"(["greet",null])"), run_key());
    ASSERT_TRUE(bare.ok());
    EXPECT_TRUE(bare->args.is_null());

    // Text comes through as UTF-8, escapes decoded, NUL included.
    auto text = decode_call_message(with_key(R"(["caf\u00e9 \ud83d\ude00 \u0000!","é"])"), run_key());
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(text->command, std::string("caf\xc3\xa9 \xf0\x9f\x98\x80 \0!", 13));
}

struct BadInput {
    const char* what;
    std::optional<std::string> posted;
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
    const std::string call = R"(["greet",null])";

    std::vector<BadInput> cases = {
        {"not a string", std::nullopt, Kind::NotACall},
        {"too large", key + R"(["greet",")" + std::string(kMaxCallMessageBytes, 'a') + "\"]",
         Kind::NotACall},
        {"empty", std::string(), Kind::KeyMismatch},
        {"no key", call, Kind::KeyMismatch},
        {"key alone, one digit short", key.substr(1), Kind::KeyMismatch},
        {"another key", other_key + call, Kind::KeyMismatch},
        {"the key after the call", call + key, Kind::KeyMismatch},
        {"the key one digit late", "0" + key + call, Kind::KeyMismatch},
        {"the key with a NUL in it", key.substr(0, 31) + std::string(1, '\0') + call,
         Kind::KeyMismatch},
        {"the bridge's old object form", R"({"key":")" + key + R"(","cmd":"greet"})",
         Kind::KeyMismatch},
        {"the key alone", key, Kind::InvalidCall},
        {"the key with one more digit", key + "0" + call, Kind::InvalidCall},
        {"not JSON", key + "greet", Kind::InvalidCall},
        {"trailing garbage", key + call + "x", Kind::InvalidCall},
        {"an object", key + R"({"cmd":"greet"})", Kind::InvalidCall},
        {"a bare string", key + R"("greet")", Kind::InvalidCall},
        {"one element", key + R"(["greet"])", Kind::InvalidCall},
        {"three elements", key + R"(["greet",null,1])", Kind::InvalidCall},
        {"command a number", key + "[7,null]", Kind::InvalidCall},
        {"command null", key + "[null,null]", Kind::InvalidCall},
        {"command an object", key + R"([{"name":"greet"},null])", Kind::InvalidCall},
        {"invalid UTF-8", key + "[\"gr\xff\xfe" "et\",null]", Kind::InvalidCall},
        {"overlong UTF-8", key + "[\"\xc0\xaf\",null]", Kind::InvalidCall},
        {"lone surrogate escape", key + R"(["\ud800",null])", Kind::InvalidCall},
    };
    if (upper_key != key) {
        cases.push_back({"key in upper case", upper_key + call, Kind::KeyMismatch});
    }
    for (const auto& input : cases) {
        SCOPED_TRACE(input.what);
        auto decoded = decode_call_message(input.posted, run_key());
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error().kind, input.kind) << decoded.error().debug_text();
        EXPECT_EQ(decoded.error().debug_text().find(key), std::string::npos);
    }
}

TEST(CallMessage, DeepNestingIsReadWithoutRecursion) {
    // A page can post deeply nested arguments; reading and freeing them must not exhaust the stack.
    const std::size_t depth = 500000;
    const std::string args = std::string(depth, '[') + std::string(depth, ']');
    auto call = decode_call_message(with_key(R"(["greet",)" + args + "]"), run_key());
    ASSERT_TRUE(call.ok());
    EXPECT_TRUE(call->args.is_array());
}

}  // namespace
}  // namespace shell::channel
