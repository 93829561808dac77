// The player-file trailer reader, over the whole file as input, signed or not.
#include <cstdint>
#include <span>

#include "movie/certificate_table.hpp"
#include "movie/failure.hpp"
#include "movie/movie_trailer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = std::as_bytes(std::span(data, size));
    // A certificate table lies inside the file, behind the header fields that name it.
    const auto table = vorlenta::FindCertificateTable(file);
    if (table && (table->End() > size || table->size == 0 ||
                  table->checkSumOffset + 4 > table->directoryEntryOffset ||
                  table->directoryEntryOffset + 8 > table->offset)) {
        __builtin_trap();
    }
    const std::uint64_t end = vorlenta::EndBeforeSignature(file);
    if (end > size ||
        (end < size && (!table || table->End() != size || end + 8 <= table->offset))) {
        __builtin_trap();
    }
    try {
        const auto movie = vorlenta::LocateEmbeddedMovie(file, "input");
        // Whatever the length field says, the movie must lie inside the file, before the trailer.
        if (movie && (movie->length == 0 ||
                      movie->offset + movie->length + vorlenta::MovieTrailerSize != end)) {
            __builtin_trap();
        }
    } catch (const vorlenta::Failure&) {
    }
    return 0;
}
