/*
 * Serialises page files into one bundle in memory: a magic, a file count, an index record per
 * file, then the stored bodies back to back. The index holds sizes but no offsets, so a body's
 * place follows from the stored sizes before it, and both loops must keep the same order.
 */
#include "page_bundle_writer.hpp"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>

namespace vorlenta::fuzz {
namespace {

// Lowest byte first: 0x0102 at width 2 gives 02 01. The width must not exceed 4, as shifting a
// 32-bit value by 32 is undefined.
void Put(std::vector<std::byte>& out, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<std::byte>(value >> (8 * i)));
}

void Put(std::vector<std::byte>& out, const std::string& text) {
    for (const char c : text) out.push_back(static_cast<std::byte>(c));
}

std::string Compressed(const std::string& body) {
    uLongf size = compressBound(static_cast<uLong>(body.size()));
    std::string packed(size, '\0');
    // On entry size is the buffer's capacity, on return the length really used, which the resize
    // then cuts to.
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                  reinterpret_cast<const Bytef*>(body.data()), static_cast<uLong>(body.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        std::abort();
    }
    packed.resize(size);
    return packed;
}

}  // namespace

std::vector<std::byte> PageBundleBytes(const std::vector<PageFile>& files) {
    std::vector<std::byte> bundle;
    Put(bundle, "VPB1");
    Put(bundle, static_cast<std::uint32_t>(files.size()), 4);
    std::vector<std::string> stored;
    for (const PageFile& file : files) {
        // As make_page_bundle.py does, only where it makes the file smaller.
        const std::string packed = file.compressed ? Compressed(file.body) : file.body;
        // Strictly smaller, so a tie, an unmarked file or an empty body is stored raw with flag 0.
        const bool compressed = packed.size() < file.body.size();
        stored.push_back(compressed ? packed : file.body);
        Put(bundle, static_cast<std::uint32_t>(file.path.size()), 2);
        Put(bundle, file.path);
        Put(bundle, static_cast<std::uint32_t>(file.body.size()), 4);
        Put(bundle, static_cast<std::uint32_t>(stored.back().size()), 4);
        Put(bundle, compressed ? 1 : 0, 1);
    }
    for (const std::string& bytes : stored) Put(bundle, bytes);
    return bundle;
}

// The long runs of one character make both marked scripts shrink, so the bundle mixes compressed
// and raw entries.
std::vector<PageFile> SamplePage() {
    return {
        {"/index.html", "<!DOCTYPE html><title>Vorlenta</title><script src=player.js></script>"},
        {"/player.js",
         "\"use strict\";\n" + std::string(200, '\n') +
             "window.RufflePlayer = window.RufflePlayer || {};",
         true},
        {"/player.css", "html, body { margin: 0; }"},
        {"/ruffle/ruffle.js", std::string(400, ';') + "/* the engine's loader */", true},
        {"/ruffle/core.ruffle.0.wasm", std::string("\0asm\1\0\0\0", 8)},
    };
}

}  // namespace vorlenta::fuzz
