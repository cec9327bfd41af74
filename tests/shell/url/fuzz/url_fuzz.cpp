// libFuzzer target for the URL parser: any bytes must give a URL or a failure, and a URL must
// serialise to ASCII that parses back to itself. Built with -DQEL_FUZZ=ON under clang; CTest runs
// it for a bounded number of inputs (label fuzz). A longer run by hand:
//
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -DQEL_FUZZ=ON -DQEL_BUILD_TESTS=OFF \
//     -DQEL_BUILD_BENCH=OFF -DQEL_UNIT_TESTS_ONLY=ON
//   cmake --build build-fuzz --target url_fuzz
//   build-fuzz/tests/shell/url/fuzz/url_fuzz -max_total_time=600 -dict=tests/shell/url/fuzz/url.dict \
//     build-fuzz/tests/shell/url/fuzz/corpus tests/shell/url/fuzz/corpus

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/url/url.hpp"

namespace {

void check(const std::optional<shell::url::Url>& url) {
    if (!url) return;
    const std::string href = url->href();
    for (char c : href) {
        if (static_cast<unsigned char>(c) >= 0x80) __builtin_trap();
    }
    const auto again = shell::url::parse(href);
    if (!again || again->href() != href) __builtin_trap();
    (void)url->origin_tuple().serialize();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    static const auto base = shell::url::parse("https://user:pw@norvela.com:8443/app/page?q=1#top");
    static const auto file_base = shell::url::parse("file:///C:/pages/index.html");
    check(shell::url::parse(input));
    check(shell::url::parse(input, &*base));
    check(shell::url::parse(input, &*file_base));
    // The first line as the base, the rest as the input.
    const std::size_t newline = input.find('\n');
    if (newline != std::string_view::npos) {
        check(shell::url::parse(input.substr(newline + 1), input.substr(0, newline)));
    }
    return 0;
}
