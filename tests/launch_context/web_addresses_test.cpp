/*
 * Checks parse_address on a text with a port but no host, whose error text must quote the input
 * and carry the parser's "host-missing" reason, and on the two compiled-in address constants,
 * which must both parse with the https scheme.
 */
#include "launch_context/web_addresses.hpp"

#include <gtest/gtest.h>

namespace qel {
namespace {

TEST(ParseAddress, AFailedParseNamesTheTextAndTheParsersReason) {
    const auto parsed = parse_address("https://:8443/app");
    ASSERT_FALSE(parsed.ok());
    const std::string text = parsed.error().debug_text();
    EXPECT_NE(text.find("\"https://:8443/app\""), std::string::npos) << text;
    EXPECT_NE(text.find("host-missing"), std::string::npos) << text;
}

TEST(ParseAddress, TheCompiledInAddressesParse) {
    for (const std::string_view text : {kPageAddressText, kFrontendAddressText}) {
        const auto parsed = parse_address(text);
        ASSERT_TRUE(parsed.ok()) << parsed.error().debug_text();
        EXPECT_EQ(parsed->scheme(), "https");
    }
}

}  // namespace
}  // namespace qel
