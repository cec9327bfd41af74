// Time to load the default window icon from the embedded resources, and the cost of its steps:
// reading the resource file's index, and drawing the icon at a size the group has (decode only)
// or lacks (decode and scale).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "shell/icons/embedded_resources.hpp"
#include "shell/icons/icon_loader.hpp"
#include "shell/icons/resource_file.hpp"
#include "shell/icons/window_icon.hpp"

namespace {

void BM_LoadDefaultWindowIcon(benchmark::State& state) {
    unsetenv("GDK_SCALE");
    for (auto _ : state) {
        auto icon = shell::icons::load_default_window_icon();
        if (!icon) {
            state.SkipWithError("no icon");
            return;
        }
        benchmark::DoNotOptimize(icon->rgba.data());
    }
}
BENCHMARK(BM_LoadDefaultWindowIcon);

void BM_ParseResourceFile(benchmark::State& state) {
    const auto resources = shell::icons::embedded_resource_file();
    for (auto _ : state) {
        auto entries = shell::icons::parse_resource_file(resources.value());
        benchmark::DoNotOptimize(entries.ok());
    }
}
BENCHMARK(BM_ParseResourceFile);

// Argument: the icon's size in pixels. 32, 64 and 256 are in the group; 40 and 512 are scaled.
void BM_LoadIconAtSize(benchmark::State& state) {
    const auto resources = shell::icons::embedded_resource_file();
    const auto size = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        auto icon = shell::icons::load_icon_from_resources(resources.value(), shell::icons::application_icon_group, size);
        if (!icon) {
            state.SkipWithError(icon.error().debug_text().c_str());
            return;
        }
        benchmark::DoNotOptimize(icon->rgba.data());
    }
}
BENCHMARK(BM_LoadIconAtSize)->Arg(32)->Arg(40)->Arg(64)->Arg(256)->Arg(512);

}  // namespace

BENCHMARK_MAIN();
