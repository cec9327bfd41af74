// The origin as a tuple, which the shell's origin rule compares: scheme, host and port, with the
// default port elided and opaque origins equal to nothing.

#include <gtest/gtest.h>

#include <string>

#include "shell/url/url.hpp"

namespace {

using shell::url::Origin;
using shell::url::parse;

Origin origin_of(const std::string& text) {
    const auto url = parse(text);
    EXPECT_TRUE(url.has_value()) << text;
    return url ? url->origin_tuple() : Origin{};
}

struct SameOriginCase {
    const char* a;
    const char* b;
    bool same;
};

void PrintTo(const SameOriginCase& c, std::ostream* os) { *os << c.a << " vs " << c.b; }

class SameOrigin : public testing::TestWithParam<SameOriginCase> {};

TEST_P(SameOrigin, ComparesSchemeHostAndPortOnly) {
    const SameOriginCase& c = GetParam();
    EXPECT_EQ(origin_of(c.a) == origin_of(c.b), c.same) << c.a << " vs " << c.b;
    EXPECT_EQ(origin_of(c.b) == origin_of(c.a), c.same) << c.b << " vs " << c.a;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SameOrigin,
    testing::Values(
        // The path, query, fragment and credentials play no part.
        SameOriginCase{"https://norvela.com/app", "https://norvela.com/", true},
        SameOriginCase{"https://norvela.com/app?x#y", "https://norvela.com/other/page", true},
        SameOriginCase{"https://user:secret@norvela.com/", "https://norvela.com/", true},
        // The default port is the same as no port; any other port is another origin.
        SameOriginCase{"https://norvela.com:443/app", "https://norvela.com/", true},
        SameOriginCase{"http://norvela.com:80/", "http://norvela.com/", true},
        SameOriginCase{"https://norvela.com:8443/app", "https://norvela.com/", false},
        SameOriginCase{"https://norvela.com:80/", "https://norvela.com/", false},
        // Another scheme or host is another origin.
        SameOriginCase{"http://norvela.com/app", "https://norvela.com/", false},
        SameOriginCase{"wss://norvela.com/", "https://norvela.com/", false},
        SameOriginCase{"https://app.norvela.com/", "https://norvela.com/", false},
        SameOriginCase{"https://norvela.com.evil.example/", "https://norvela.com/", false},
        SameOriginCase{"https://norvela.com./", "https://norvela.com/", false},
        // Hosts compare in their parsed form.
        SameOriginCase{"HTTPS://NORVELA.COM/", "https://norvela.com/", true},
        SameOriginCase{"https://0x7f.1/", "https://127.0.0.1/", true},
        SameOriginCase{"https://[0:0::1]/", "https://[::1]/", true},
        SameOriginCase{"https://fa\xC3\x9F.example/", "https://xn--fa-hia.example/", true},
        // A blob URL has the origin of the http(s) URL it names.
        SameOriginCase{"blob:https://norvela.com/0d3b-11", "https://norvela.com/", true},
        // Opaque origins are the same as nothing, not even an identical URL.
        SameOriginCase{"data:text/html,hi", "data:text/html,hi", false},
        SameOriginCase{"file:///home/a.html", "file:///home/a.html", false},
        SameOriginCase{"about:blank", "about:blank", false},
        SameOriginCase{"qel://localhost/index.html", "qel://localhost/index.html", false},
        SameOriginCase{"blob:qel://localhost/x", "blob:qel://localhost/x", false}));

TEST(OriginTuple, HoldsSchemeSerialisedHostAndNonDefaultPort) {
    const Origin o = origin_of("https://User@Norvela.COM:8443/app?q");
    EXPECT_FALSE(o.opaque);
    EXPECT_EQ(o.scheme, "https");
    EXPECT_EQ(o.host, "norvela.com");
    EXPECT_EQ(o.port, 8443);
    EXPECT_EQ(o.serialize(), "https://norvela.com:8443");

    const Origin d = origin_of("https://norvela.com:443/");
    EXPECT_FALSE(d.port.has_value());
    EXPECT_EQ(d.serialize(), "https://norvela.com");

    const Origin v6 = origin_of("http://[2001:DB8::1]:81/");
    EXPECT_EQ(v6.host, "[2001:db8::1]");
    EXPECT_EQ(v6.serialize(), "http://[2001:db8::1]:81");
}

TEST(OriginTuple, OpaqueOriginSerialisesAsNull) {
    for (const char* text : {"data:,x", "file:///etc/hosts", "mailto:a@b.example", "blob:about:blank"}) {
        const Origin o = origin_of(text);
        EXPECT_TRUE(o.opaque) << text;
        EXPECT_EQ(o.serialize(), "null") << text;
        EXPECT_EQ(parse(text)->origin(), "null") << text;
    }
}

}  // namespace
