/*
 * Reads a zip archive strictly, refusing whatever it cannot account for. The constructor finds the
 * end record, loads the central directory it points to, checks each record and keeps the files
 * sorted by name. Find searches that list, and Read fetches one file's content, checking its local
 * header against the directory and the result against its CRC-32. Sizes are checked for
 * plausibility in the directory, before Read allocates by them.
 */
#include "movie/zip_archive.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>

#include "movie/bundle_entry_name.hpp"
#include "movie/bundle_listing.hpp"
#include "movie/crc32.hpp"
#include "movie/little_endian_reader.hpp"

namespace vorlenta {
namespace {

// Signatures as a little-endian read gives them: 0x06054B50 stands in the file as the bytes 50 4B
// 05 06, which begin with "PK".
constexpr std::uint32_t EndRecordSignature = 0x06054B50;
constexpr std::uint32_t Zip64LocatorSignature = 0x07064B50;
constexpr std::uint32_t DirectoryRecordSignature = 0x02014B50;
constexpr std::uint32_t LocalHeaderSignature = 0x04034B50;
constexpr std::size_t EndRecordSize = 22;
constexpr std::size_t Zip64LocatorSize = 20;
constexpr std::size_t DirectoryRecordSize = 46;
constexpr std::size_t LocalHeaderSize = 30;
// The comment's length is a 16-bit field, so this bounds how far back the end record can be.
constexpr std::size_t LongestComment = 0xFFFF;
// A directory of the most files a bundle may hold, with names and extra fields of a usual size.
constexpr std::uint32_t LargestDirectory = 32 << 20;
constexpr std::uint16_t Encrypted = 1 << 0;
constexpr std::uint16_t StrongEncryption = 1 << 6;
constexpr std::uint16_t Stored = 0;
constexpr std::uint16_t Deflate = 8;
// Deflate makes at most 1032 bytes of each byte it stores: a larger size is damage, and is never
// allocated.
constexpr std::uint64_t DeflateRatio = 1032;

// The refusals are joined from pieces in one place, not concatenated at each: a Windows stub
// carries every one of them.
[[noreturn]] void Refuse(std::initializer_list<std::string_view> pieces) {
    std::string problem;
    for (const std::string_view piece : pieces) problem += piece;
    throw BundleError(problem);
}

[[noreturn]] void RefuseEntry(std::string_view name,
                              std::initializer_list<std::string_view> pieces) {
    std::string problem = "the entry \"";
    problem += name;
    problem += '"';
    for (const std::string_view piece : pieces) problem += piece;
    throw BundleError(problem);
}

[[noreturn]] void Refuse(std::string_view problem) {
    throw BundleError(std::string(problem));
}

// For reads that may run off the directory's end. Elsewhere optionals are dereferenced directly,
// where the buffer's fixed size already guarantees the bytes.
template <class Value>
Value Present(std::optional<Value> value, std::string_view what) {
    if (!value) Refuse({what, " is cut short"});
    return *value;
}

std::vector<std::byte> ReadBytes(const RandomAccessBytes& bytes, std::uint64_t offset,
                                 std::size_t length) {
    std::vector<std::byte> buffer(length);
    bytes.ReadAt(offset, buffer);
    return buffer;
}

// Four bytes must be there at `offset`: the missing case is not checked.
std::uint32_t U32At(std::span<const std::byte> bytes, std::size_t offset) {
    return *LittleEndianReader(bytes, offset).U32();
}

// `offset` is where the record itself starts in the archive; the constructor checks the
// directory's place against it.
struct EndRecord {
    std::uint64_t offset;
    std::uint16_t count;
    std::uint32_t directorySize;
    std::uint32_t directoryOffset;
};

// The end record is the last thing in the archive but its comment, whose length it gives: the
// one whose comment ends the archive exactly.
EndRecord FindEndRecord(const RandomAccessBytes& bytes) {
    const std::uint64_t size = bytes.Size();
    if (size < EndRecordSize) Refuse("it is no zip archive (too short for one)");
    const auto tailSize =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, EndRecordSize + LongestComment));
    // At most 22 + 65535 = 65557 bytes, enough for a record with the longest comment.
    const std::vector<std::byte> tail = ReadBytes(bytes, size - tailSize, tailSize);
    // Goes from the last possible place back to 0. The test comes before the decrement, so index 0
    // is still tried: for a 22-byte tail, `at` starts at 1 and the body runs once, with 0.
    for (std::size_t at = tailSize - EndRecordSize + 1; at-- > 0;) {
        if (U32At(tail, at) != EndRecordSignature) continue;
        LittleEndianReader record(tail, at + 4);
        const std::uint16_t disk = *record.U16();
        const std::uint16_t directoryDisk = *record.U16();
        const std::uint16_t countOnDisk = *record.U16();
        const std::uint16_t count = *record.U16();
        const std::uint32_t directorySize = *record.U32();
        const std::uint32_t directoryOffset = *record.U32();
        const std::uint16_t commentLength = *record.U16();
        // A signature that merely occurs inside a comment is passed over here, unless its own
        // length field happens to fit as well.
        if (at + EndRecordSize + commentLength != tailSize) continue;
        const std::uint64_t offset = size - tailSize + at;
        if (disk != 0 || directoryDisk != 0 || countOnDisk != count) {
            Refuse("it is a zip archive of several disks");
        }
        // All ones in a 32-bit field means that the real value is in a ZIP64 record. The locator
        // is looked for as well, and only when 20 bytes precede the record, so the subtraction
        // cannot wrap.
        if (directoryOffset == 0xFFFFFFFF || directorySize == 0xFFFFFFFF ||
            (offset >= Zip64LocatorSize &&
             U32At(ReadBytes(bytes, offset - Zip64LocatorSize, 4), 0) == Zip64LocatorSignature)) {
            Refuse("it is a ZIP64 archive, which a bundle of at most 2 GiB does not need");
        }
        return {offset, count, directorySize, directoryOffset};
    }
    Refuse("it is no zip archive (it has no end of central directory record)");
}

// Copies nothing: the text is valid only as long as the bytes are.
std::string_view Text(std::span<const std::byte> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// One record of the central directory; nullopt for a folder.
std::optional<ZipArchive::File> ReadDirectoryRecord(LittleEndianReader& directory,
                                                    std::uint64_t directoryOffset) {
    const char* const what = "its central directory";
    if (Present(directory.U32(), what) != DirectoryRecordSignature) {
        Refuse("its central directory holds a record that is not a file's");
    }
    // Takes the remaining 42 fixed bytes in one checked read; the fields below add up to exactly
    // 42, so none of them can be missing.
    const auto fixed = Present(directory.Bytes(DirectoryRecordSize - 4), what);
    LittleEndianReader record(fixed);
    record.Bytes(4);  // the versions that made it and that it needs
    const std::uint16_t flags = *record.U16();
    const std::uint16_t method = *record.U16();
    record.Bytes(4);  // the time and date, which a bundle does not use
    ZipArchive::File file;
    file.crc32 = *record.U32();
    file.storedSize = *record.U32();
    file.size = *record.U32();
    const std::uint16_t nameLength = *record.U16();
    const std::uint16_t extraLength = *record.U16();
    const std::uint16_t commentLength = *record.U16();
    const std::uint16_t disk = *record.U16();
    record.Bytes(6);  // the attributes, which a bundle does not use
    file.localHeaderOffset = *record.U32();
    file.name = Text(Present(directory.Bytes(nameLength), what));
    // Skipped but required to be present, which leaves the reader at the start of the next record.
    Present(directory.Bytes(std::size_t{extraLength} + commentLength), what);

    const std::string_view name = file.name;
    const bool folder = file.name.ends_with('/');
    // A folder's closing slash is taken off before the name is checked, so folders and files pass
    // the same rules.
    const std::string_view path =
        folder ? std::string_view(file.name).substr(0, file.name.size() - 1) : file.name;
    if (auto problem = EntryNameProblem(path)) RefuseEntry(name, {" is refused: ", *problem});
    if (flags & (Encrypted | StrongEncryption)) RefuseEntry(name, {" is encrypted"});
    if (method != Stored && method != Deflate) {
        RefuseEntry(name, {" is compressed by method ", std::to_string(method),
                           ", not stored or deflated"});
    }
    // These values mark fields whose real contents are in a ZIP64 extra field, so they must be
    // refused before the sizes are used below.
    if (disk == 0xFFFF || file.size == 0xFFFFFFFF || file.storedSize == 0xFFFFFFFF ||
        file.localHeaderOffset == 0xFFFFFFFF) {
        RefuseEntry(name, {" is in ZIP64 form, which a bundle of at most 2 GiB does not need"});
    }
    file.deflated = method == Deflate;
    // Stored data must have equal sizes, while 10 deflated bytes may state at most 10320. Read
    // relies on this when it allocates by the stated size.
    if ((!file.deflated && file.storedSize != file.size) ||
        (file.deflated && file.size > file.storedSize * DeflateRatio)) {
        RefuseEntry(name, {" states a size (", std::to_string(file.size), " bytes) that its ",
                           std::to_string(file.storedSize), " stored bytes cannot give"});
    }
    // A lower bound only, since the lengths in the local header are not known yet; Read repeats
    // the check with them.
    if (std::uint64_t{file.localHeaderOffset} + LocalHeaderSize + file.storedSize >
        directoryOffset) {
        RefuseEntry(name, {" lies past the start of the central directory"});
    }
    if (folder) {
        if (file.size != 0) Refuse({"the folder \"", name, "\" holds bytes"});
        return std::nullopt;
    }
    return file;
}

// Inflates one file into `out`, which must be exactly its stated size. It succeeds only if the
// stream ends there and has used all the stored bytes; a stream that is too long, too short or
// followed by other data is refused.
void InflateInto(const RandomAccessBytes& bytes, std::uint64_t offset, const ZipArchive::File& file,
                 std::span<std::byte> out) {
    z_stream stream{};
    // Negative window bits select raw deflate, as zip stores it, without zlib's header and
    // checksum.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
    // Frees the inflate state on every way out, the refusals and a failing read included.
    struct End {
        z_stream& stream;
        ~End() { inflateEnd(&stream); }
    } end{stream};
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // Once the size is filled, one byte more, so that a file that inflates past it is seen to.
    std::array<std::byte, 1> beyond{};
    bool full = false;
    std::vector<std::byte> piece(std::min<std::uint32_t>(file.storedSize, 64 << 10));
    std::uint64_t read = 0;
    int result = Z_OK;
    for (;;) {
        // The next piece is loaded only when the last is used up, as it overwrites the same
        // buffer.
        if (stream.avail_in == 0 && read < file.storedSize) {
            const auto length = static_cast<std::size_t>(
                std::min<std::uint64_t>(piece.size(), file.storedSize - read));
            bytes.ReadAt(offset + read, std::span(piece).first(length));
            read += length;
            stream.next_in = reinterpret_cast<Bytef*>(piece.data());
            stream.avail_in = static_cast<uInt>(length);
        }
        // Coming here the first time, `out` is full and the spare byte takes its place, so the
        // stream can still reach its end. The second time, the spare byte was written too, and the
        // file is too long. An empty file starts with the spare byte.
        if (stream.avail_out == 0) {
            if (full) break;
            full = true;
            stream.next_out = reinterpret_cast<Bytef*>(beyond.data());
            stream.avail_out = static_cast<uInt>(beyond.size());
        }
        result = inflate(&stream, Z_NO_FLUSH);
        // Leaves at the stream's end and on errors alike, also when the input has run out and no
        // progress is possible; the checks below tell them apart.
        if (result != Z_OK) break;
    }
    // Tested first, so that a stream which is too long gets its own message even if it also ended
    // on that extra byte.
    if (full && stream.avail_out == 0) {
        RefuseEntry(file.name,
                    {" inflates past its stated size of ", std::to_string(file.size), " bytes"});
    }
    if (result != Z_STREAM_END || stream.total_out != file.size) {
        RefuseEntry(file.name, {" does not inflate to its stated size of ",
                                std::to_string(file.size), " bytes"});
    }
    // The stream may end before its stored bytes do, within the loaded piece or before a later one
    // was read.
    if (stream.avail_in != 0 || read != file.storedSize) {
        RefuseEntry(file.name, {" holds bytes after its deflated data"});
    }
}

}  // namespace

ZipArchive::ZipArchive(std::unique_ptr<RandomAccessBytes> bytes) : bytes_(std::move(bytes)) {
    const EndRecord end = FindEndRecord(*bytes_);
    // The directory must end exactly where the end record begins, so an archive with bytes put
    // before it or in between is refused, unless its offsets count them.
    if (std::uint64_t{end.directoryOffset} + end.directorySize != end.offset) {
        Refuse("its central directory is not where its end record says");
    }
    // Checked before the directory is read, as its stated size is what gets allocated.
    if (end.directorySize > LargestDirectory) {
        Refuse("its central directory is larger than the 32 MiB a bundle's may be");
    }
    // Needed by the record checks below, and later by Read, as the end of the area where file data
    // may lie.
    directoryOffset_ = end.directoryOffset;
    const std::vector<std::byte> directory =
        ReadBytes(*bytes_, end.directoryOffset, end.directorySize);
    LittleEndianReader reader(directory);
    std::size_t records = 0;
    while (!reader.Rest().empty()) {
        // Counts folders as well, though they are left out of files_; the comparison with the end
        // record needs both.
        if (++records > LargestEntryCount + 16) {
            Refuse("it holds more than the 65536 files a bundle may hold");
        }
        if (auto file = ReadDirectoryRecord(reader, directoryOffset_)) {
            files_.push_back(std::move(*file));
        }
    }
    // The count is 16 bits wide: an archive of more records gives their number less 65536.
    if ((records & 0xFFFF) != end.count) {
        Refuse({"its end record counts ", std::to_string(end.count),
                " entries, and its central directory holds ", std::to_string(records)});
    }
    // Find's binary search depends on this order.
    std::sort(files_.begin(), files_.end(),
              [](const File& a, const File& b) { return a.name < b.name; });
    std::vector<BundleEntry> listing;
    listing.reserve(files_.size());
    for (const File& file : files_) listing.push_back({file.name, file.size});
    // The content's limits are the bundle's to check; here, only that names differ.
    const std::size_t checked = std::min(listing.size(), LargestEntryCount);
    CheckBundleListing(std::span(listing).first(checked));
    // Runs only when the listing is longer than LargestEntryCount. It starts by comparing the
    // first name not yet checked with the last one that was.
    for (std::size_t i = checked; i < listing.size(); ++i) {
        if (FoldedEntryName(listing[i].name) == FoldedEntryName(listing[i - 1].name)) {
            RefuseEntry(listing[i].name, {" is named twice"});
        }
    }
}

// Matches the exact name, case included, and returns null when there is none. The pointer leads
// into files_, so it is good only while the archive lives.
const ZipArchive::File* ZipArchive::Find(std::string_view name) const {
    const auto found =
        std::lower_bound(files_.begin(), files_.end(), name,
                         [](const File& a, std::string_view b) { return a.name < b; });
    return found != files_.end() && found->name == name ? &*found : nullptr;
}

// Takes a file that this archive listed, since the directory checks made in the constructor are
// not repeated here. Each failure throws a BundleError naming the entry; partial content is never
// returned.
std::vector<std::byte> ZipArchive::Read(const File& file) const {
    const std::string_view name = file.name;
    const std::vector<std::byte> header =
        ReadBytes(*bytes_, file.localHeaderOffset, LocalHeaderSize);
    LittleEndianReader local(header);
    if (*local.U32() != LocalHeaderSignature) {
        RefuseEntry(name, {" has no local header where the directory says"});
    }
    // Together with the signature this makes 26 bytes, where the two lengths stand. The local
    // sizes and CRC are skipped: the directory's values are the ones used.
    local.Bytes(22);
    const std::uint16_t nameLength = *local.U16();
    const std::uint16_t extraLength = *local.U16();
    // Uses the local header's own lengths, as its extra field may differ from the directory's. A
    // header at 100 with a 5-byte name and no extra field puts the data at 135.
    const std::uint64_t dataOffset =
        std::uint64_t{file.localHeaderOffset} + LocalHeaderSize + nameLength + extraLength;
    if (dataOffset + file.storedSize > directoryOffset_) {
        RefuseEntry(name, {" runs into the central directory"});
    }
    // Comes after the bounds check, so the name lies before the directory. The temporary buffer
    // lives until the comparison is done.
    if (Text(ReadBytes(*bytes_, file.localHeaderOffset + LocalHeaderSize, nameLength)) !=
        file.name) {
        RefuseEntry(name, {" has another name in its local header"});
    }
    std::vector<std::byte> content(file.size);
    if (file.deflated) {
        InflateInto(*bytes_, dataOffset, file, content);
    } else {
        // Stored content has equal sizes by the directory's check, so this reads exactly the
        // stored bytes.
        bytes_->ReadAt(dataOffset, content);
    }
    // Taken over the inflated content, so it covers both the stored bytes and their decompression.
    if (Crc32(content) != file.crc32) RefuseEntry(name, {" does not match its CRC-32"});
    return content;
}

}  // namespace vorlenta
