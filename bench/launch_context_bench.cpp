// Time and heap allocations of one make_launch_context. The global allocation functions of this
// binary are replaced by counting ones; the count per build is reported as "allocs".

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "launch_context/access_catalogues.hpp"
#include "launch_context/launch_context.hpp"

namespace {

std::atomic<std::size_t> g_allocations{0};

void* counted_allocation(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// One build and its destruction, as a process does once.
void BM_MakeLaunchContext(benchmark::State& state) {
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = g_allocations.load(std::memory_order_relaxed);
        auto context = qel::make_launch_context(shell::assets::AssetTable::empty());
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(context);
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MakeLaunchContext)->Unit(benchmark::kMicrosecond);

// The build alone: batches of builds, destroyed outside the timed part.
void BM_MakeLaunchContextWithoutDestruction(benchmark::State& state) {
    constexpr std::size_t kBatch = 64;
    std::vector<shell::context::LaunchContext> built;
    built.reserve(kBatch);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kBatch; ++i) {
            built.push_back(qel::make_launch_context(shell::assets::AssetTable::empty()));
        }
        state.PauseTiming();
        built.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBatch));
}
BENCHMARK(BM_MakeLaunchContextWithoutDestruction)->Unit(benchmark::kMicrosecond);

void BM_MakeCatalogueMap(benchmark::State& state) {
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = g_allocations.load(std::memory_order_relaxed);
        auto catalogues = qel::make_catalogue_map();
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(catalogues);
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MakeCatalogueMap)->Unit(benchmark::kMicrosecond);

// A yardstick for the machine at hand: as many heap blocks as one build makes, each filled with a
// 24-byte text and freed again, with nothing else around them.
void BM_AllocationYardstick(benchmark::State& state) {
    constexpr std::size_t kBlocks = 1365;
    std::vector<std::string> texts;
    texts.reserve(kBlocks);
    for (auto _ : state) {
        for (std::size_t i = 0; i < kBlocks; ++i) {
            texts.emplace_back(24, 'x');
        }
        benchmark::DoNotOptimize(texts.data());
        texts.clear();
    }
}
BENCHMARK(BM_AllocationYardstick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
