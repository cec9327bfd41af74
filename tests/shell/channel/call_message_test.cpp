/*
 * Checks how a posted page message becomes a call. open_call_message checks the leading invoke key
 * and splits off the document's origin and its own origin, each ended by a space. read_call parses
 * the remaining JSON text as a two-element array of a command string and its arguments, and
 * decode_call_message is run on the whole posted text. Every test shares one key drawn for the
 * run, and with_key builds the message layout around a call. Rejections carry a kind: the message
 * was not a call, had the wrong key, or held a malformed call; their text never contains the key.
 */
#include "shell/channel/call_message.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shell::channel {
namespace {

using Kind = CallRejection::Kind;

// Drawn once on first use, so every test and case in this process builds and checks messages with
// the same key.
const InvokeKey& run_key() {
    static const InvokeKey key = InvokeKey::draw();
    return key;
}

constexpr const char* kOrigin = "https://norvela.com";

// Key, document origin, space, own origin, space, call: the layout the envelope tests split apart.
std::string with_key(const std::string& call) {
    return run_key().text() + kOrigin + " " + kOrigin + " " + call;
}

TEST(CallMessage, SplitsOffTheDocumentsTwoOrigins) {
    // The envelope views the posted text, which is kept for as long as it is read.
    const std::string posted = with_key(R"(["greet",null])");
    const auto envelope = open_call_message(posted, run_key());
    ASSERT_TRUE(envelope.ok());
    EXPECT_EQ(envelope->document_origin, kOrigin);
    EXPECT_EQ(envelope->own_origin, kOrigin);
    EXPECT_EQ(envelope->call_text, R"(["greet",null])");
    // The first two spaces end the origins: the call's own spaces stay in the call.
    const std::string spaced_text = run_key().text() + "https://norvela.com null [\"a b\", 1]";
    const auto spaced = open_call_message(spaced_text, run_key());
    ASSERT_TRUE(spaced.ok());
    EXPECT_EQ(spaced->document_origin, "https://norvela.com");
    EXPECT_EQ(spaced->own_origin, "null");
    EXPECT_EQ(spaced->call_text, "[\"a b\", 1]");
}

// JSON.stringify writes a lone surrogate as an escape; it is read as U+FFFD, as
// String.prototype.toWellFormed would carry it. Pairs, escaped or not, stay what they are.
TEST(CallMessage, LoneSurrogatesAreReadAsReplacementCharacters) {
    struct Case {
        const char* sent;  // the command's JSON string
        std::string read;
    };
    // U+FFFD encoded as UTF-8, the value each lone surrogate is expected to become.
    const std::string fffd = "\xef\xbf\xbd";
    const Case cases[] = {
        {R"("ab\ud800")", "ab" + fffd},
        {R"("\udfff")", fffd},
        {R"("\ud800\ud800")", fffd + fffd},
        {R"("\udc00\ud800")", fffd + fffd},
        {R"("x\ud83d\ude00y")", "x\xf0\x9f\x98\x80y"},
        {R"("\ud83d\ude00\ud83d")", "\xf0\x9f\x98\x80" + fffd},
        {R"("\uD800")", fffd},
        // An escaped backslash before "ud800" is text, not an escape.
        {R"("\\ud800")", "\\ud800"},
        {R"("\\\ud800")", "\\" + fffd},
        {R"("\n\ud800\t")", "\n" + fffd + "\t"},
        {R"("\u00e9")", "\xc3\xa9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        // read_call takes the call text alone, without key or origins, so each case is wrapped in
        // an array with null arguments.
        const auto call = read_call(std::string("[") + c.sent + ",null]");
        ASSERT_TRUE(call.ok()) << call.error().debug_text();
        EXPECT_EQ(call->command, c.read);
    }
    // Arguments and object keys alike.
    const auto args = read_call(R"(["greet",{"\udbff":["\udc00"]}])");
    ASSERT_TRUE(args.ok());
    EXPECT_EQ(args->args, (nlohmann::json{{fffd, {fffd}}}));
}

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
    // The length 13 is given because the expected string holds a NUL. It counts 3 bytes for "caf",
    // 2 for the accented e, a space, 4 for the emoji, a space, the NUL and the exclamation mark;
    // built from the literal alone, the string would stop at the NUL.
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
    // Changing only the first character gives a key of the same length that is sure to differ from
    // the run key.
    other_key[0] = other_key[0] == 'a' ? 'b' : 'a';
    std::string upper_key = key;
    for (auto& c : upper_key) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const std::string call = R"(["greet",null])";

    // Kinds follow how far a message gets. A missing or oversized message is no call. A text not
    // starting with the exact key is a key mismatch. A text whose key matches but whose origins or
    // call cannot be read is an invalid call. So the key followed by an extra digit is invalid,
    // not mismatched: the prefix matches, and the rest holds no space to end an origin.
    std::vector<BadInput> cases = {
        {"not a string", std::nullopt, Kind::NotACall},
        {"too large", with_key(R"(["greet",")" + std::string(kMaxCallMessageBytes, 'a') + "\"]"),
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
        {"the key after the origin", std::string(kOrigin) + " " + key + call, Kind::KeyMismatch},
        {"the key alone", key, Kind::InvalidCall},
        {"no space after the origin", key + kOrigin + call, Kind::InvalidCall},
        {"one origin only", key + kOrigin + " " + call, Kind::InvalidCall},
        {"the key with one more digit", key + "0" + call, Kind::InvalidCall},
        {"not JSON", with_key("greet"), Kind::InvalidCall},
        {"trailing garbage", with_key(call + "x"), Kind::InvalidCall},
        {"an object", with_key(R"({"cmd":"greet"})"), Kind::InvalidCall},
        {"a bare string", with_key(R"("greet")"), Kind::InvalidCall},
        {"one element", with_key(R"(["greet"])"), Kind::InvalidCall},
        {"three elements", with_key(R"(["greet",null,1])"), Kind::InvalidCall},
        {"command a number", with_key("[7,null]"), Kind::InvalidCall},
        {"command null", with_key("[null,null]"), Kind::InvalidCall},
        {"command an object", with_key(R"([{"name":"greet"},null])"), Kind::InvalidCall},
        {"invalid UTF-8", with_key("[\"gr\xff\xfe" "et\",null]"), Kind::InvalidCall},
        {"overlong UTF-8", with_key("[\"\xc0\xaf\",null]"), Kind::InvalidCall},
            };
    // Added only when the key has letters to change; the key comparison is case-sensitive.
    if (upper_key != key) {
        cases.push_back({"key in upper case", upper_key + call, Kind::KeyMismatch});
    }
    for (const auto& input : cases) {
        SCOPED_TRACE(input.what);
        auto decoded = decode_call_message(input.posted, run_key());
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error().kind, input.kind) << decoded.error().debug_text();
        // Whatever the rejection, its debug text must not repeat the run key.
        EXPECT_EQ(decoded.error().debug_text().find(key), std::string::npos);
    }
    // The size is said in bytes here; the backend's own check before the copy says characters.
    const auto large = open_call_message(cases[1].posted, run_key());
    ASSERT_FALSE(large.ok());
    EXPECT_EQ(large.error().reason, "the message is larger than 4194304 bytes");
}

TEST(CallMessage, DeepNestingIsReadWithoutRecursion) {
    // A page can post deeply nested arguments; reading and freeing them must not exhaust the stack.
    const std::size_t depth = 500000;
    // 500000 opening brackets followed by as many closing ones make one deeply nested array as the
    // call's arguments.
    const std::string args = std::string(depth, '[') + std::string(depth, ']');
    auto call = decode_call_message(with_key(R"(["greet",)" + args + "]"), run_key());
    ASSERT_TRUE(call.ok());
    EXPECT_TRUE(call->args.is_array());
}

}  // namespace
}  // namespace shell::channel
