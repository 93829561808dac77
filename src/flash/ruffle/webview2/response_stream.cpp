/*
 * Makes the stream from which the engine reads an answer's body, held either in memory or in an
 * open movie file. ResponseStream moves both out of the answer into a BodyStream, which owns them
 * until its last reference goes. Read and Seek share one position, and ReadAt picks the source and
 * cuts each read at the body's end.
 */
#include "flash/ruffle/webview2/response_stream.hpp"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "flash/com_object_win32.hpp"
#include "flash/ruffle/webview2/read_only_stream.hpp"
#include "movie/input_file.hpp"

namespace vorlenta {
namespace {

class BodyStream final
    : public ComObject<BodyStream, Answering<ReadOnlyStream, ISequentialStream>> {
public:
    BodyStream(std::vector<std::byte> bytes, std::unique_ptr<InputFile> file)
        : bytes_(std::move(bytes)),
          file_(std::move(file)),
          size_(file_ ? file_->Size() : bytes_.size()) {}

    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG wanted, ULONG* got) override {
        if (buffer == nullptr) return STG_E_INVALIDPOINTER;
        ULONG given = 0;
        // Reading the file may throw, and an exception must not cross a COM call, so it becomes an
        // error code with nothing read and the position unmoved.
        try {
            given = ReadAt(position_, {static_cast<std::byte*>(buffer), wanted});
        } catch (const std::exception&) {
            if (got != nullptr) *got = 0;
            return STG_E_READFAULT;
        }
        position_ += given;
        if (got != nullptr) *got = given;
        // At position 90 of a 100-byte body, a read of 20 gives 10 bytes and S_FALSE; the next
        // gives 0.
        return given < wanted ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                   ULARGE_INTEGER* reached) override {
        std::int64_t base = 0;
        switch (origin) {
            case STREAM_SEEK_SET:
                break;
            case STREAM_SEEK_CUR:
                base = static_cast<std::int64_t>(position_);
                break;
            case STREAM_SEEK_END:
                base = static_cast<std::int64_t>(size_);
                break;
            default:
                return STG_E_INVALIDFUNCTION;
        }
        // A place before the start is refused, but one past the end is taken, and reads there give
        // 0 bytes.
        const std::int64_t target = base + move.QuadPart;
        if (target < 0) return STG_E_INVALIDFUNCTION;
        position_ = static_cast<std::uint64_t>(target);
        if (reached != nullptr) reached->QuadPart = position_;
        return S_OK;
    }

private:
    std::uint64_t StatedSize() const override { return size_; }

    ULONG ReadAt(std::uint64_t offset, std::span<std::byte> buffer) const {
        // Also keeps the unsigned size_ - offset below from wrapping round.
        if (offset >= size_) return 0;
        const auto count =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size_ - offset));
        if (file_) {
            std::size_t done = 0;
            // One file read may give less than asked, so it goes on until the count is met; a read
            // of 0 ends it early.
            while (done < count) {
                const std::size_t got =
                    file_->ReadSomeAt(offset + done, buffer.subspan(done, count - done));
                if (got == 0) break;
                done += got;
            }
            return static_cast<ULONG>(done);
        }
        std::memcpy(buffer.data(), bytes_.data() + offset, count);
        return static_cast<ULONG>(count);
    }

    std::vector<std::byte> bytes_;
    std::unique_ptr<InputFile> file_;
    // Declared after bytes_ and file_, because the constructor works it out from those members
    // once they are filled.
    std::uint64_t size_;
    std::uint64_t position_ = 0;
};

}  // namespace

Microsoft::WRL::ComPtr<IStream> ResponseStream(PageResponse& answer) {
    IStream* made = new BodyStream(std::move(answer.body), std::move(answer.movie));
    // mingw-w64's ComPtr::Attach takes a reference of its own, unlike Microsoft's: the pointer
    // takes one, and the creator's goes, or the stream (and with it the movie's file) would
    // outlive every reader.
    Microsoft::WRL::ComPtr<IStream> stream(made);
    made->Release();
    return stream;
}

}  // namespace vorlenta
