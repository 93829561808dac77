/*
 * Builds small SWF movies and player files in memory, and moves bytes to and from disk. A movie is
 * a fixed header plus a body, plain or zlib-packed; PlayerFile wraps it between two trailers of
 * length and marker. The damaged variants keep the outer shape and break one part, so that a
 * reader gets as far as that part.
 */
#include "player_file.hpp"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace vorlenta::test {
namespace {

constexpr std::string_view Stub = "MZ: a stand-in for the player stub, not a program\n";
constexpr std::string_view Marker = "QZMK";

void AppendUint32(std::string& bytes, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

// Complementing a negative value, unlike negating it, cannot overflow, and gives the exact width:
// -8192 becomes 8191 and needs 14 bits with its sign, while 8192 needs 15.
int SignedBitsFor(std::int32_t value) {
    const auto magnitude = static_cast<std::uint32_t>(value < 0 ? ~value : value);
    return std::bit_width(magnitude) + 1;
}

// Nbits, then the four fields most significant bit first, padded to a byte boundary.
std::string EncodeRect(StageRect stage) {
    const std::int32_t fields[] = {stage.xMin, stage.xMax, stage.yMin, stage.yMax};
    int nbits = 1;
    for (const std::int32_t field : fields) nbits = std::max(nbits, SignedBitsFor(field));

    // Nbits itself has five bits, so no field may need more than 31. A stage of 16000 by 12000
    // takes 15 bits a field: 5 + 4 * 15 = 65 bits, padded to 9 bytes.
    std::vector<bool> bits;
    for (int bit = 4; bit >= 0; --bit) bits.push_back((nbits >> bit) & 1);
    for (const std::int32_t field : fields) {
        for (int bit = nbits - 1; bit >= 0; --bit) {
            bits.push_back((static_cast<std::uint32_t>(field) >> bit) & 1);
        }
    }
    std::string bytes((bits.size() + 7) / 8, '\0');
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (bits[i]) bytes[i / 8] = static_cast<char>(bytes[i / 8] | (0x80 >> (i % 8)));
    }
    return bytes;
}

// Everything after the 8 fixed bytes: the RECT, 24 frames a second, one frame, the End tag.
std::string MovieBody(StageRect stage) {
    // The length 6 is needed because the literal starts with a zero byte, where a plain C string
    // would end.
    return EncodeRect(stage) + std::string("\x00\x18\x01\x00\x00\x00", 6);
}

std::string FixedHeader(const char* signature, std::size_t bodySize) {
    std::string header(signature);
    header.push_back(10);
    // The length counts these 8 bytes and the body before compression, for CWS too.
    AppendUint32(header, static_cast<std::uint32_t>(8 + bodySize));
    return header;
}

}  // namespace

std::string UncompressedMovie(StageRect stage) {
    const std::string body = MovieBody(stage);
    return FixedHeader("FWS", body.size()) + body;
}

std::string CompressedMovie(StageRect stage) {
    const std::string body = MovieBody(stage);
    uLongf packedSize = compressBound(body.size());
    std::string packed(packedSize, '\0');
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                 reinterpret_cast<const Bytef*>(body.data()), body.size()) != Z_OK) {
        throw std::runtime_error("zlib could not compress the test movie");
    }
    // compress has replaced the upper bound in packedSize with the real size; the unused tail
    // goes.
    packed.resize(packedSize);
    return FixedHeader("CWS", body.size()) + packed;
}

std::string DamagedCompressedMovie() {
    // A zlib stream's first byte has 8 in its low four bits; 0x5A has 10, so inflating fails at
    // once.
    return FixedHeader("CWS", 64) + std::string(64, '\x5A');
}

// Each length counts the bytes before it back to its part's start, plus its own 4: a 100-byte
// movie gets 104, which leads from the last marker's start back to the movie's first byte.
std::string PlayerFile(const std::string& movie) {
    std::string file{Stub};
    AppendUint32(file, static_cast<std::uint32_t>(Stub.size() + 4));
    file.append(Marker).append(movie);
    AppendUint32(file, static_cast<std::uint32_t>(movie.size() + 4));
    return file.append(Marker);
}

std::string PlayerFileWithoutMovie() {
    return std::string{Stub};
}

std::string PlayerFileWithDamagedTrailer() {
    std::string file{Stub};
    AppendUint32(file, 0x7FFFFFF0);
    return file.append(Marker);
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    // Stream buffer iterators take every byte as it is, whitespace included; an empty file gives
    // an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vorlenta::test
