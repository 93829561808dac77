// The probe must cost the same for a huge movie as for a tiny one, and extraction must copy at
// close to the speed of cp without its memory growing with the movie. Peak memory is measured
// in a fresh child process (this program run with --probe or --extract), so the fixtures made
// here do not count.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <string>

#include "movie/embedded_movie.hpp"
#include "movie/movie_trailer.hpp"
#include "movie/stage_probe.hpp"
#include "support/swf_writer.hpp"
#include "support/test_files.hpp"

namespace vorlenta {
namespace {

constexpr std::size_t LargeSize = std::size_t{256} << 20;

test::TempDir& Scratch() {
    static test::TempDir dir;
    return dir;
}

// A CWS movie whose uncompressed length is about `size` bytes. Its content is the same kind at
// every size (text-like, so zlib codes even the smallest with its own Huffman tables): the time
// to decode the first bytes depends on how the stream begins, and only the size is to vary.
std::filesystem::path CwsMovie(std::size_t size) {
    const auto path = Scratch() / ("movie-" + std::to_string(size) + ".swf");
    if (!std::filesystem::exists(path)) {
        static constexpr char letters[] = "eeeeeeeetttttaaaoooiinnsshrdlucmfwypvbgkjqxz    ";
        std::vector<std::byte> filler(size - 40);
        std::uint32_t state = 2463534242;
        for (auto& byte : filler) {
            state = state * 1664525 + 1013904223;
            byte = static_cast<std::byte>(letters[(state >> 24) % (sizeof letters - 1)]);
        }
        test::SwfWriter::Header header;
        header.frame = {0, 16000, 0, 12000};
        test::WriteBytes(
            path, test::SwfWriter(header).Tag(77, filler).End().Finish(test::Compression::Zlib));
    }
    return path;
}

// A player file carrying a movie of LargeSize bytes, written piece by piece.
std::filesystem::path LargePlayerFile() {
    const auto path = Scratch() / "player";
    if (!std::filesystem::exists(path)) {
        std::ofstream out(path, std::ios::binary);
        const std::string stub(100000, 'S');
        out << stub;
        const auto leader = MovieLeader(static_cast<std::uint32_t>(stub.size()));
        out.write(reinterpret_cast<const char*>(leader.data()), leader.size());
        std::vector<char> chunk(1 << 20);
        std::uint32_t state = 12345;
        for (std::size_t written = 0; written < LargeSize; written += chunk.size()) {
            for (char& c : chunk)
                c = static_cast<char>((state = state * 1664525 + 1013904223) >> 24);
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        }
        const auto trailer = MovieTrailer(static_cast<std::uint32_t>(LargeSize));
        out.write(reinterpret_cast<const char*>(trailer.data()), trailer.size());
    }
    return path;
}

// Runs a program to its end; returns its peak resident memory in KiB.
long PeakMemoryKiB(const std::vector<std::string>& args) {
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

std::string Self() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

void BM_ProbeCws(benchmark::State& state) {
    const auto movie = CwsMovie(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ProbeMovieHeader(movie));
    state.counters["peak_rss_kib"] = static_cast<double>(PeakMemoryKiB({Self(), "--probe", movie}));
}
BENCHMARK(BM_ProbeCws)->Arg(1 << 10)->Arg(1 << 20)->Arg(LargeSize)->Unit(benchmark::kMicrosecond);

void BM_ExtractLargeMovie(benchmark::State& state) {
    const auto player = LargePlayerFile();
    const auto target = Scratch() / "extracted.swf";
    for (auto _ : state) ExtractEmbeddedMovie(player, target);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * LargeSize));
    state.counters["peak_rss_kib"] =
        static_cast<double>(PeakMemoryKiB({Self(), "--extract", player.string(), target.string()}));
}
BENCHMARK(BM_ExtractLargeMovie)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_CpLargeFile(benchmark::State& state) {
    const auto player = LargePlayerFile().string();
    const auto target = (Scratch() / "copied").string();
    long peak = 0;
    for (auto _ : state) peak = PeakMemoryKiB({"cp", player, target});
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * LargeSize));
    state.counters["peak_rss_kib"] = static_cast<double>(peak);
}
BENCHMARK(BM_CpLargeFile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
}  // namespace vorlenta

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    try {
        if (mode == "--probe" && argc == 3) {
            vorlenta::ProbeMovieHeader(argv[2]);
            return 0;
        }
        if (mode == "--extract" && argc == 4) {
            return vorlenta::ExtractEmbeddedMovie(argv[2], argv[3]) ? 0 : 1;
        }
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
