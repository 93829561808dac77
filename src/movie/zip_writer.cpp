/*
 * Streams a zip archive to a sink in one forward pass. Add compresses a file whole in memory, so
 * its sizes and CRC-32 are known before its local header goes out and nothing already sent has to
 * be patched. Writes pass through Emit, whose running total supplies the offsets that Add records
 * and Finish repeats in the central directory. Finish belongs once after the last Add, since it
 * lists the records gathered so far and ends the archive.
 */
#include "movie/zip_writer.hpp"

#include <zlib.h>

#include <limits>
#include <new>

#include "movie/bundle_listing.hpp"
#include "movie/crc32.hpp"

namespace vorlenta {
namespace {

constexpr std::uint16_t NeededVersion = 20;
constexpr std::uint16_t Utf8Names = 1 << 11;
// 1 January 1980, the earliest a zip can say.
constexpr std::uint16_t DosDate = (1 << 5) | 1;
// One below 0xFFFFFFFF, the value zip reserves to say that the real number is in a ZIP64 field.
constexpr std::uint64_t LargestOffset = std::numeric_limits<std::uint32_t>::max() - 1;

// Zip fields are little-endian whatever the machine, so values are split by shifting:
// U32(0x04034B50) appends 50 4B 03 04.
class Bytes {
public:
    void U16(std::uint16_t value) {
        for (int i = 0; i < 2; ++i) bytes.push_back(static_cast<std::byte>(value >> (8 * i)));
    }
    void U32(std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::byte>(value >> (8 * i)));
    }
    void Text(std::string_view text) {
        for (const char c : text) bytes.push_back(static_cast<std::byte>(c));
    }
    std::vector<std::byte> bytes;
};

std::vector<std::byte> Deflate(std::span<const std::byte> content) {
    z_stream stream{};
    // Negative window bits give raw deflate without zlib's header and checksum, the form zip
    // entries hold.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::bad_alloc();
    }
    // Room for the worst case, so that the single Z_FINISH call below can complete the stream.
    std::vector<std::byte> out(deflateBound(&stream, static_cast<uLong>(content.size())));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<std::byte*>(content.data()));
    stream.avail_in = static_cast<uInt>(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::bad_alloc();
    return out;
}

}  // namespace

void ZipWriter::Emit(std::span<const std::byte> bytes) {
    written_ += bytes.size();
    // Checked before the sink sees the bytes, so offsets of what was passed on fit 32 bits.
    if (written_ > LargestOffset) {
        throw BundleError("its files do not fit in the 4 GiB a zip archive can address");
    }
    sink_(bytes);
}

void ZipWriter::Add(std::string_view name, std::span<const std::byte> content) {
    if (content.size() > LargestContentSize) {
        throw BundleError("the entry " + std::string(name) + " is larger than 2 GiB");
    }
    std::vector<std::byte> deflated = Deflate(content);
    // A tie is stored. Empty content deflates to 2 bytes, which is not below 0, so it is stored
    // with size 0.
    const bool smaller = deflated.size() < content.size();
    const std::span<const std::byte> stored =
        smaller ? std::span<const std::byte>(deflated) : content;
    // Built before the header is emitted, while written_ is still where that header starts: after
    // a first file with a 5-byte name and 100 stored bytes, the next offset is 30 + 5 + 100 = 135.
    const Record record{std::string(name),
                        Crc32(content),
                        static_cast<std::uint32_t>(stored.size()),
                        static_cast<std::uint32_t>(content.size()),
                        static_cast<std::uint32_t>(written_),
                        smaller};
    Bytes header;
    header.U32(0x04034B50);
    header.U16(NeededVersion);
    header.U16(Utf8Names);
    header.U16(record.deflated ? 8 : 0);
    header.U16(0);
    header.U16(DosDate);
    header.U32(record.crc32);
    header.U32(record.storedSize);
    header.U32(record.size);
    header.U16(static_cast<std::uint16_t>(name.size()));
    header.U16(0);
    header.Text(name);
    Emit(header.bytes);
    Emit(stored);
    records_.push_back(record);
}

std::uint64_t ZipWriter::Finish() {
    const std::uint64_t directoryOffset = written_;
    Bytes directory;
    for (const Record& record : records_) {
        directory.U32(0x02014B50);
        directory.U16(NeededVersion);
        directory.U16(NeededVersion);
        directory.U16(Utf8Names);
        directory.U16(record.deflated ? 8 : 0);
        directory.U16(0);
        directory.U16(DosDate);
        directory.U32(record.crc32);
        directory.U32(record.storedSize);
        directory.U32(record.size);
        directory.U16(static_cast<std::uint16_t>(record.name.size()));
        directory.U16(0);  // extra field
        directory.U16(0);  // comment
        directory.U16(0);  // disk
        directory.U16(0);  // internal attributes
        directory.U32(0);  // external attributes
        directory.U32(record.localHeaderOffset);
        directory.Text(record.name);
    }
    const auto directorySize = directory.bytes.size();
    // Emitted before the end record is built: once this passes, the directory's offset and size
    // both fit 32 bits.
    Emit(directory.bytes);
    Bytes end;
    end.U32(0x06054B50);
    end.U16(0);
    end.U16(0);
    // Counts wider than 16 bits are written less 65536, as ZipArchive reads them.
    end.U16(static_cast<std::uint16_t>(records_.size()));
    end.U16(static_cast<std::uint16_t>(records_.size()));
    end.U32(static_cast<std::uint32_t>(directorySize));
    end.U32(static_cast<std::uint32_t>(directoryOffset));
    end.U16(0);
    Emit(end.bytes);
    return written_;
}

}  // namespace vorlenta
