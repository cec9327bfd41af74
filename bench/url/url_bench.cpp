// Parse time against input length for the input shapes that could make a URL parser
// super-linear: long paths, dot segments, repeated "@", long hosts, long queries, invalid UTF-8
// and many internationalised labels. Each benchmark fits the time to O(N); a growing RMS or a
// fitted N^2 shows a blow-up.
//
// BM_Host/...: the time of one parse of a short address whose host is typical of what the shell
// meets: ASCII (the common case, which must stay fast), an A-label, and non-ASCII labels.
//
//   build/bench/url/url_bench --benchmark_filter=...

#include <benchmark/benchmark.h>

#include <string>

#include "shell/url/url.hpp"

namespace {

std::string repeat(std::string_view piece, std::size_t total_bytes) {
    std::string out;
    out.reserve(total_bytes + piece.size());
    while (out.size() < total_bytes) out += piece;
    return out;
}

template <class MakeInput>
void run(benchmark::State& state, MakeInput make_input) {
    const std::string input = make_input(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto url = shell::url::parse(input);
        benchmark::DoNotOptimize(url);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_LongPath(benchmark::State& s) {
    run(s, [](std::size_t n) { return "https://norvela.com/" + repeat("segment/", n); });
}
void BM_DotSegments(benchmark::State& s) {
    run(s, [](std::size_t n) { return "https://norvela.com/" + repeat("a/../b/./%2e%2E/", n); });
}
void BM_RepeatedAtSigns(benchmark::State& s) {
    run(s, [](std::size_t n) { return "https://" + repeat("u:p@", n) + "norvela.com/"; });
}
void BM_LongAsciiHost(benchmark::State& s) {
    run(s, [](std::size_t n) { return "https://" + repeat("Label.", n) + "com/"; });
}
void BM_ManyIdnLabels(benchmark::State& s) {
    run(s, [](std::size_t n) { return "https://" + repeat("\xC3\xB1" "a.", n) + "com/"; });
}
void BM_ManyHyphenatedIdnLabels(benchmark::State& s) {
    run(s, [](std::size_t n) { return "https://" + repeat("-\xC3\xB1-.", n) + "com/"; });
}
void BM_OneLongIdnLabel(benchmark::State& s) {
    run(s, [](std::size_t n) { return "https://" + repeat("\xC3\xB1", n) + "/"; });
}
void BM_LongQuery(benchmark::State& s) {
    run(s, [](std::size_t n) { return "https://norvela.com/?" + repeat("k=v w'\"&", n); });
}
void BM_InvalidUtf8(benchmark::State& s) {
    run(s, [](std::size_t n) { return "qel:" + repeat("\xFF\xE2\x82\xC0", n); });
}
void BM_Ipv6Colons(benchmark::State& s) {
    run(s, [](std::size_t n) { return "https://[" + repeat(":", n) + "]/"; });
}
void BM_RelativeAgainstBase(benchmark::State& s) {
    const auto base = shell::url::parse("https://norvela.com/app/a/b/c?q");
    const std::string input = repeat("../", static_cast<std::size_t>(s.range(0))) + "x";
    for (auto _ : s) {
        auto url = shell::url::parse(input, &*base);
        benchmark::DoNotOptimize(url);
    }
    s.SetComplexityN(s.range(0));
}

void BM_Host(benchmark::State& s, const char* input) {
    for (auto _ : s) {
        auto url = shell::url::parse(input);
        benchmark::DoNotOptimize(url);
    }
}

BENCHMARK_CAPTURE(BM_Host, ascii, "https://norvela.com/app");
BENCHMARK_CAPTURE(BM_Host, ascii_upper_case, "https://WWW.Norvela.COM/app");
BENCHMARK_CAPTURE(BM_Host, ascii_a_label, "https://xn--bcher-kva.example/app");
BENCHMARK_CAPTURE(BM_Host, latin, "https://b\xC3\xBC" "cher.example/app");
BENCHMARK_CAPTURE(BM_Host, japanese, "https://\xE4\xBE\x8B\xE3\x81\x88.\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88/app");
BENCHMARK_CAPTURE(BM_Host, arabic, "https://\xD9\x85\xD8\xAB\xD8\xA7\xD9\x84.\xD8\xA5\xD8\xAE\xD8\xAA\xD8\xA8\xD8\xA7\xD8\xB1/app");

#define QEL_URL_BENCH(fn) BENCHMARK(fn)->RangeMultiplier(8)->Range(1 << 10, 1 << 20)->Complexity(benchmark::oN)

QEL_URL_BENCH(BM_LongPath);
QEL_URL_BENCH(BM_DotSegments);
QEL_URL_BENCH(BM_RepeatedAtSigns);
QEL_URL_BENCH(BM_LongAsciiHost);
QEL_URL_BENCH(BM_ManyIdnLabels);
QEL_URL_BENCH(BM_ManyHyphenatedIdnLabels);
QEL_URL_BENCH(BM_OneLongIdnLabel);
QEL_URL_BENCH(BM_LongQuery);
QEL_URL_BENCH(BM_InvalidUtf8);
QEL_URL_BENCH(BM_Ipv6Colons);
QEL_URL_BENCH(BM_RelativeAgainstBase);

}  // namespace

BENCHMARK_MAIN();
