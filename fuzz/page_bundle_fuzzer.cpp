// The reader of the page's bundle on any bytes: it refuses a damaged bundle with a runtime_error,
// or reads a table of distinct paths, each of whose files inflates to its bytes or is refused
// with a runtime_error, and finds nothing under a path the table lacks. What it reads, written
// again in the same layout, reads back the same.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "flash/ruffle/page_bundle.hpp"
#include "movie/failure.hpp"
#include "page_bundle_writer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::optional<vorlenta::PageBundle> bundle;
    try {
        bundle.emplace(std::as_bytes(std::span(data, size)));
    } catch (const vorlenta::Failure&) {
        return 0;
    }
    const std::vector<std::string_view> paths = bundle->Paths();
    std::vector<vorlenta::fuzz::PageFile> files;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (paths[i] == paths[j]) __builtin_trap();
        }
        try {
            const auto body = bundle->Find(paths[i]);
            if (!body) __builtin_trap();
            files.push_back({std::string(paths[i]),
                             std::string(reinterpret_cast<const char*>(body->data()), body->size()),
                             i % 2 == 1});
        } catch (const vorlenta::Failure&) {
        }
    }
    const std::string absent = paths.empty() ? "/index.html" : std::string(paths[0]) + "x";
    bool listed = false;
    for (const auto path : paths) listed = listed || path == absent;
    if (!listed && bundle->Find(absent)) __builtin_trap();

    const std::vector<std::byte> again = vorlenta::fuzz::PageBundleBytes(files);
    const vorlenta::PageBundle reread(again);
    for (const auto& file : files) {
        const auto body = reread.Find(file.path);
        if (!body ||
            std::string(reinterpret_cast<const char*>(body->data()), body->size()) != file.body) {
            __builtin_trap();
        }
    }
    return 0;
}
