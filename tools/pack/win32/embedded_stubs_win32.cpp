// The stubs vorlenta-pack.exe carries: one RCDATA resource made at build time by
// compress_stubs.py from the stubs that were built, an index of them, then all of them in one
// LZMA stream ("alone" format).
#include <lzma.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "embedded_stub_ids.h"
#include "movie/failure.hpp"
#include "movie/little_endian_reader.hpp"
#include "movie/wide_text_win32.hpp"
#include "target_stub.hpp"

namespace vorlenta::pack {
namespace {

// Turns a target into a stub file on disk that lives as long as the object returned for it.
// OpenTargetStub maps the target to its index number, CarriedStub walks the index to find where
// that stub lies in the inflated data, Decompress inflates up to there, and TemporaryStub writes
// the bytes out. Nothing is cached, so each call inflates again and makes another file. Damaged
// data and file errors end in Failure.
struct EmbeddedTarget {
    StubTarget target;
    std::uint8_t number;  // in the index
    const char* name;     // as --target takes it
};

constexpr EmbeddedTarget EmbeddedTargets[] = {
    {StubTarget::Linux, 1, "linux"},
    {StubTarget::Windows, 2, "windows"},
    {StubTarget::WindowsX64, 3, "windows-x64"},
};

// The reference points into the static table, so it stays valid. A target without a row is a
// programming mistake, hence logic_error and not Failure.
const EmbeddedTarget& EmbeddedTargetOf(StubTarget target) {
    for (const auto& embedded : EmbeddedTargets) {
        if (embedded.target == target) return embedded;
    }
    throw std::logic_error("a stub target without a number");
}

[[noreturn]] void ThrowDamaged(const std::string& what) {
    throw Failure("the stubs this vorlenta-pack.exe carries are damaged (" + what +
                  "): get vorlenta-pack.exe again");
}

std::span<const std::byte> CarriedStubs() {
    const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(VORLENTA_EMBEDDED_STUBS),
                                      MAKEINTRESOURCEW(10));  // RT_RCDATA
    const HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) ThrowDamaged("no resource");
    // The bytes belong to the loaded module: nothing has to be freed, and the span stays valid
    // while the program runs.
    return {static_cast<const std::byte*>(data), SizeofResource(nullptr, found)};
}

// Inflates the stream up to the end of the stub wanted, and returns that stub alone.
std::vector<std::byte> Decompress(std::span<const std::byte> stream, std::uint64_t offset,
                                  std::uint32_t size) {
    lzma_stream decoder = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&decoder, UINT64_MAX) != LZMA_OK) throw std::bad_alloc();
    // The stream can only be inflated from its start, so the buffer also holds the stubs before
    // the wanted one. With lengths 100, 200 and 300, the second has offset 100 and size 200: 300
    // bytes are inflated, the last 200 returned, and the third stub is never reached.
    std::vector<std::byte> stubs(offset + size);
    decoder.next_in = reinterpret_cast<const std::uint8_t*>(stream.data());
    decoder.avail_in = stream.size();
    decoder.next_out = reinterpret_cast<std::uint8_t*>(stubs.data());
    decoder.avail_out = stubs.size();
    lzma_ret result = LZMA_OK;
    while (result == LZMA_OK && decoder.avail_out > 0) result = lzma_code(&decoder, LZMA_RUN);
    // A full buffer decides, not the result: LZMA_OK and LZMA_STREAM_END are both fine then. Input
    // that ends early makes lzma_code return LZMA_BUF_ERROR, which ends the loop with room left.
    const bool complete = decoder.avail_out == 0;
    lzma_end(&decoder);
    if (result == LZMA_MEM_ERROR) throw std::bad_alloc();
    if (!complete) ThrowDamaged("LZMA error " + std::to_string(result));
    return {stubs.begin() + static_cast<std::ptrdiff_t>(offset), stubs.end()};
}

// The stub of `target`, or nullopt when this vorlenta-pack.exe was built without it.
std::optional<std::vector<std::byte>> CarriedStub(const EmbeddedTarget& wanted) {
    LittleEndianReader index(CarriedStubs());
    const auto count = index.U8();
    if (!count) ThrowDamaged("no index");
    std::optional<std::uint64_t> offset;
    // 64 bits wide, as up to 255 lengths of 32 bits are added up.
    std::uint64_t before = 0;
    std::uint32_t size = 0;
    for (std::uint8_t i = 0; i < *count; ++i) {
        const auto number = index.U8();
        const auto length = index.U32();
        if (!number || !length) ThrowDamaged("the index is cut short");
        // No break on a match: the remaining entries must be read too, so that Rest() begins at
        // the LZMA stream.
        if (*number == wanted.number) {
            offset = before;
            size = *length;
        }
        before += *length;
    }
    if (!offset) return std::nullopt;
    return Decompress(index.Rest(), *offset, size);
}

std::string LastErrorText() {
    return "error " + std::to_string(GetLastError());
}

// A stub written out to a file of its own in the user's temporary folder, deleted again with it.
class TemporaryStub : public TargetStub {
public:
    explicit TemporaryStub(const std::vector<std::byte>& bytes) {
        wchar_t folder[MAX_PATH + 1];
        wchar_t name[MAX_PATH + 1];
        const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
        // With 0 as its number, GetTempFileNameW picks an unused name and creates the empty file,
        // which is why it is opened with TRUNCATE_EXISTING below.
        if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"vps", 0, name) == 0) {
            throw Failure("cannot make a file in the temporary folder for the stub: " +
                          LastErrorText());
        }
        path_ = name;
        const HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                        FILE_ATTRIBUTE_TEMPORARY, nullptr);
        DWORD written = 0;
        const bool complete =
            file != INVALID_HANDLE_VALUE &&
            WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
            written == bytes.size();
        // Taken before CloseHandle and DeleteFileW, which can change the last error.
        const std::string failure = complete ? "" : LastErrorText();
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        if (!complete) {
            // The destructor does not run when the constructor throws, so the file is deleted
            // here.
            DeleteFileW(name);
            throw Failure("cannot write the stub to " + Utf8FromWide(name) + ": " + failure);
        }
    }
    ~TemporaryStub() override { DeleteFileW(path_.c_str()); }
    // A copy would delete the same file a second time, while the other object still names it.
    TemporaryStub(const TemporaryStub&) = delete;
    TemporaryStub& operator=(const TemporaryStub&) = delete;

    const std::filesystem::path& Path() const override { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

std::unique_ptr<TargetStub> OpenTargetStub(StubTarget target) {
    const EmbeddedTarget& embedded = EmbeddedTargetOf(target);
    const auto stub = CarriedStub(embedded);
    if (!stub) {
        throw Failure(std::string("no stub for the target ") + embedded.name +
                      ": this vorlenta-pack.exe was built without it (name one with "
                      "--stub)");
    }
    return std::make_unique<TemporaryStub>(*stub);
}

}  // namespace vorlenta::pack
