// Reading the remembered permission answers at start: one load of the file in the data folder,
// for a store as a user has it (a handful of answers) and for a large one, and a missing file.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "shell/permissions/permission_store.hpp"

namespace {

using namespace shell::permissions;
namespace fs = std::filesystem;

// A data folder whose file holds `answers` answers, each of its own origin, alternately allowed
// and refused; removed when the benchmark ends.
class Folder {
public:
    explicit Folder(int answers) {
        std::string made = (fs::temp_directory_path() / "qel-permission-bench-XXXXXX").string();
        if (::mkdtemp(made.data()) == nullptr) throw std::runtime_error("mkdtemp");
        path_ = made;
        if (answers == 0) return;
        auto store = PermissionStore::load(file()).store;
        const PermissionKind kinds[] = {PermissionKind::Notifications, PermissionKind::Geolocation,
                                        PermissionKind::ClipboardRead};
        for (int i = 0; i < answers; ++i) {
            const PermissionKey key{.origin = "https://site" + std::to_string(i) + ".norvela.com",
                                    .kind = kinds[i % 3], .site = ""};
            if (store.remember(key, i % 2 == 0 ? Decision::Allowed : Decision::Refused)) {
                throw std::runtime_error("cannot write the store");
            }
        }
    }
    ~Folder() { fs::remove_all(path_); }
    [[nodiscard]] fs::path file() const { return path_ / kPermissionFileName; }

private:
    fs::path path_;
};

void BM_LoadStore(benchmark::State& state) {
    const Folder folder(static_cast<int>(state.range(0)));
    const fs::path file = folder.file();
    for (auto _ : state) {
        auto loaded = PermissionStore::load(file);
        benchmark::DoNotOptimize(loaded);
    }
    state.SetLabel(std::to_string(state.range(0)) + " answers");
}
BENCHMARK(BM_LoadStore)->Arg(0)->Arg(5)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
