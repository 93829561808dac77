// The Windows players keep the page's files zlib-compressed in the program and inflate one each
// time the engine asks for it: this is what that costs, for each file of the bundle the build
// makes, against copying the same bytes as they are.
#include <benchmark/benchmark.h>

#include <string>

#include "flash/ruffle/page_bundle.hpp"
#include "support/test_files.hpp"

namespace vorlenta {
namespace {

const std::vector<std::byte>& BundleBytes() {
    static const std::vector<std::byte> bytes = test::ReadBytes(VORLENTA_PAGE_BUNDLE);
    return bytes;
}

void Inflate(benchmark::State& state, std::string path) {
    const PageBundle bundle(BundleBytes());
    std::size_t size = 0;
    for (auto _ : state) {
        const auto file = bundle.Find(path);
        size = file->size();
        benchmark::DoNotOptimize(file->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void Copy(benchmark::State& state, std::string path) {
    const std::vector<std::byte> file = *PageBundle(BundleBytes()).Find(path);
    for (auto _ : state) {
        std::vector<std::byte> copy(file);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

void RegisterAll() {
    for (const std::string_view path : PageBundle(BundleBytes()).Paths()) {
        benchmark::RegisterBenchmark(("Inflate" + std::string(path)).c_str(), Inflate,
                                     std::string(path))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Copy" + std::string(path)).c_str(), Copy, std::string(path))
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace
}  // namespace vorlenta

int main(int argc, char** argv) {
    vorlenta::RegisterAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
