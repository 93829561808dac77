/*
 * Reads a movie's signature, version and stage rectangle while pulling little from the source.
 * Parse reads the fixed header, picks the MovieBody that suits the signature, and asks it for just
 * the bytes the rectangle takes. A compressed body runs its decoder over small chunks until that
 * many bytes are out. The source is consumed in order and cannot be rewound, so each step must
 * take exactly its own bytes before the next begins.
 */
#include "movie/swf_header.hpp"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "movie/failure.hpp"

namespace vorlenta {
namespace {

// Three signature bytes, the version at index 3, and four bytes that Parse reads past without
// using.
constexpr std::size_t FixedHeaderSize = 8;
// Compressed input is pulled in pieces this big, so a probe reads a few kilobytes at most.
constexpr std::size_t InputChunkSize = 4096;
// Only the first 17 bytes are decoded, and a well-formed stream refers back no further than what
// it has produced: a small window is enough, whatever dictionary the movie's encoder used.
constexpr std::uint32_t LzmaWindowSize = 1 << 16;
constexpr std::size_t LzmaPropertiesSize = 5;
constexpr std::size_t LzmaHeaderExtraSize =
    4 + LzmaPropertiesSize;  // compressed length, properties

[[noreturn]] void ThrowDamaged(const std::string& reason) {
    throw Failure("the movie's header is damaged: " + reason);
}

// A source may hand over fewer bytes than asked, so it is called until the buffer is full or it
// returns 0, its end. A result below the buffer's size therefore means that the source ran out.
std::size_t ReadUpTo(const ByteSource& source, std::span<std::byte> buffer) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const std::size_t got = source(buffer.subspan(filled));
        if (got == 0) break;
        filled += got;
    }
    return filled;
}

// The movie's bytes after the fixed header, decompressed when the movie is.
class MovieBody {
public:
    // Parse owns the body through a pointer to this base, so the destructor must be virtual for
    // the decoders to release their state.
    virtual ~MovieBody() = default;
    // Grows `out` to `size` bytes; false when the body ends first.
    virtual bool Fill(std::vector<std::byte>& out, std::size_t size) = 0;
};

// Keeps a reference to the source, which must outlive it. Fill leaves in `out` whatever did
// arrive, even when it returns false.
class PlainBody final : public MovieBody {
public:
    explicit PlainBody(const ByteSource& source) : source_(source) {}

    bool Fill(std::vector<std::byte>& out, std::size_t size) override {
        const std::size_t old = out.size();
        out.resize(size);
        const std::size_t got = ReadUpTo(source_, std::span(out).subspan(old));
        out.resize(old + got);
        return out.size() == size;
    }

private:
    const ByteSource& source_;
};

// Feeds a decompressor from the source in small pieces until it has produced enough.
class CompressedBody : public MovieBody {
public:
    CompressedBody(const ByteSource& source, std::string movieName)
        : source_(source), movieName_(std::move(movieName)) {}

    // Each round offers the decoder the missing part of `out` and then trims `out` to what was
    // produced. Unlike PlainBody, this never returns false: a stream that ends early throws with
    // its own message.
    bool Fill(std::vector<std::byte>& out, std::size_t size) override {
        while (out.size() < size && !ended_) {
            const std::size_t old = out.size();
            out.resize(size);
            const std::size_t inputBefore = available_;
            const std::size_t produced = Decode(std::span(out).subspan(old));
            out.resize(old + produced);
            const bool consumed = available_ != inputBefore;
            // New input is pulled only when a call neither produced nor consumed anything. The
            // first round always comes here, as available_ starts at 0; this is why both decoders
            // let a buffer error pass as no failure.
            if (produced == 0 && !consumed && !ended_) {
                // Pending output has been drained and all input used: more is needed.
                if (available_ > 0) ThrowBroken("it makes no progress");
                available_ = source_(input_);
                next_ = input_.data();
                // The source is at its end; the size check after the loop reports it.
                if (available_ == 0) break;
            }
        }
        if (out.size() < size) {
            ThrowDamaged("the compressed data of " + movieName_ + " ends before the stage size");
        }
        return true;
    }

protected:
    // Decodes from next_/available_ into `out`, advancing them; returns the bytes produced and
    // sets ended_ at the end of the stream.
    virtual std::size_t Decode(std::span<std::byte> out) = 0;

    [[noreturn]] void ThrowBroken(const std::string& detail) const {
        ThrowDamaged("the " + Format() + " data of " + movieName_ + " is broken (" + detail + ")");
    }
    virtual std::string Format() const = 0;

    // The unread part of input_. Decode moves both on, and Fill resets them only once available_
    // is 0, so no input is lost between chunks.
    const std::byte* next_ = nullptr;
    std::size_t available_ = 0;
    bool ended_ = false;

private:
    const ByteSource& source_;
    std::string movieName_;
    std::array<std::byte, InputChunkSize> input_{};
};

class ZlibBody final : public CompressedBody {
public:
    ZlibBody(const ByteSource& source, std::string movieName)
        : CompressedBody(source, std::move(movieName)) {
        if (inflateInit(&stream_) != Z_OK) throw std::bad_alloc();
    }
    ~ZlibBody() override { inflateEnd(&stream_); }

private:
    std::size_t Decode(std::span<std::byte> out) override {
        // zlib declares its input pointer non-const by default, but inflate does not write through
        // it.
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<std::byte*>(next_));
        stream_.avail_in = static_cast<uInt>(available_);
        stream_.next_out = reinterpret_cast<Bytef*>(out.data());
        stream_.avail_out = static_cast<uInt>(out.size());
        const int result = inflate(&stream_, Z_SYNC_FLUSH);
        next_ = reinterpret_cast<const std::byte*>(stream_.next_in);
        available_ = stream_.avail_in;
        if (result == Z_STREAM_END) ended_ = true;
        // Z_BUF_ERROR only says that no progress was possible, which Fill resolves with more
        // input. Everything else, a request for a preset dictionary included, ends the parse.
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            ThrowBroken(stream_.msg != nullptr ? stream_.msg : zError(result));
        }
        return out.size() - stream_.avail_out;
    }
    std::string Format() const override { return "zlib"; }

    z_stream stream_{};
};

class LzmaBody final : public CompressedBody {
public:
    // ThrowBroken may be called in this constructor although it uses the virtual Format(): the
    // base is already built, and the call resolves to this class's version.
    LzmaBody(const ByteSource& source, std::string movieName,
             std::span<const std::byte, LzmaPropertiesSize> properties)
        : CompressedBody(source, std::move(movieName)) {
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
        if (lzma_properties_decode(&filters[0], nullptr,
                                   reinterpret_cast<const uint8_t*>(properties.data()),
                                   properties.size()) != LZMA_OK) {
            ThrowBroken("invalid properties");
        }
        // The library allocated these options with malloc, as no allocator was given. Copying them
        // lets that block be freed at once, before anything below can throw.
        lzma_options_lzma options = *static_cast<lzma_options_lzma*>(filters[0].options);
        std::free(filters[0].options);
        // A movie that states an 8 MiB dictionary gets a window of 65536 bytes, so the memory
        // taken does not follow what the file claims.
        options.dict_size = std::clamp(options.dict_size, LZMA_DICT_SIZE_MIN, LzmaWindowSize);
        filters[0].options = &options;
        if (lzma_raw_decoder(&stream_, filters) != LZMA_OK) ThrowBroken("unsupported properties");
    }
    ~LzmaBody() override { lzma_end(&stream_); }

private:
    std::size_t Decode(std::span<std::byte> out) override {
        stream_.next_in = reinterpret_cast<const uint8_t*>(next_);
        stream_.avail_in = available_;
        stream_.next_out = reinterpret_cast<uint8_t*>(out.data());
        stream_.avail_out = out.size();
        // LZMA_RUN, not LZMA_FINISH, because more input may follow the current chunk.
        const lzma_ret result = lzma_code(&stream_, LZMA_RUN);
        next_ = reinterpret_cast<const std::byte*>(stream_.next_in);
        available_ = stream_.avail_in;
        switch (result) {
            case LZMA_OK:
            case LZMA_BUF_ERROR:
                break;
            case LZMA_STREAM_END:
                ended_ = true;
                break;
            case LZMA_MEM_ERROR:
                throw std::bad_alloc();
            case LZMA_DATA_ERROR:
                ThrowBroken("corrupt data");
            default:
                ThrowBroken("decoder error " + std::to_string(static_cast<int>(result)));
        }
        return out.size() - stream_.avail_out;
    }
    std::string Format() const override { return "LZMA"; }

    lzma_stream stream_ = LZMA_STREAM_INIT;
};

// Reads the FrameSize RECT: 5 bits of Nbits, then Xmin, Xmax, Ymin, Ymax as Nbits-bit signed
// numbers, most significant bit first.
class RectReader {
public:
    explicit RectReader(std::span<const std::byte> bytes) : bytes_(bytes) {}

    // The top five bits give the width of each of the four numbers. For a first byte of 0x78 that
    // is 15, so 5 + 4 * 15 = 65 bits, rounded up to 9 bytes; the largest width, 31, gives 129 bits
    // or 17 bytes.
    static std::size_t SizeInBytes(std::byte first) {
        const unsigned bits = 5 + 4 * (std::to_integer<unsigned>(first) >> 3);
        return (bits + 7) / 8;
    }

    // Does not check for the end of the bytes: the caller must have sized them with SizeInBytes.
    // Position 9, for example, is byte 1 shifted right by 6, its second-highest bit.
    std::uint32_t ReadUnsigned(unsigned count) {
        std::uint32_t value = 0;
        for (unsigned i = 0; i < count; ++i, ++position_) {
            const unsigned byte = std::to_integer<unsigned>(bytes_[position_ / 8]);
            value = value << 1 | ((byte >> (7 - position_ % 8)) & 1);
        }
        return value;
    }

    // Flipping the sign bit and subtracting its weight extends the sign. For five bits 11000, 24 ^
    // 16 is 8, and 8 - 16 is -8. A width of 0 returns early, since count - 1 would wrap.
    std::int32_t ReadSigned(unsigned count) {
        if (count == 0) return 0;
        const std::uint32_t value = ReadUnsigned(count);
        const std::uint32_t sign = std::uint32_t{1} << (count - 1);
        return static_cast<std::int32_t>(static_cast<std::int64_t>(value ^ sign) -
                                         static_cast<std::int64_t>(sign));
    }

private:
    // Only a view: the vector behind it must not be resized while the reader is in use.
    std::span<const std::byte> bytes_;
    std::size_t position_ = 0;
};

// What to make of a file too short for a version byte, or of an unknown signature.
enum class NotAMovie { EmptyStage, Damaged };

// `notAMovie` decides only the first two checks. Once the signature is known, every later shortage
// throws, whichever caller asked.
MovieHeader Parse(const ByteSource& source, std::string_view movieName, NotAMovie notAMovie) {
    const std::string name(movieName);
    std::array<std::byte, FixedHeaderSize> fixed{};
    const std::size_t fixedSize = ReadUpTo(source, fixed);
    const auto header = std::span(fixed).first(fixedSize);
    // Tested before the signature, so a lone "FWS" is an empty stage here; under Damaged it goes
    // on to fail as ending inside its first 8 bytes.
    if (header.size() < 4 && notAMovie == NotAMovie::EmptyStage) return {};

    const Signature signature = ReadSignature(header);
    if (signature == Signature::NotSwf) {
        if (notAMovie == NotAMovie::EmptyStage) return {};
        ThrowDamaged(name + " does not start with FWS, CWS or ZWS");
    }
    if (header.size() < FixedHeaderSize) ThrowDamaged(name + " ends inside its first 8 bytes");

    std::unique_ptr<MovieBody> body;
    if (signature == Signature::Fws) {
        body = std::make_unique<PlainBody>(source);
    } else if (signature == Signature::Cws) {
        body = std::make_unique<ZlibBody>(source, name);
    } else {
        std::array<std::byte, LzmaHeaderExtraSize> extra{};
        // These bytes must leave the source before the body is made, as the compressed stream
        // starts right after them. Only the last five, the properties, are used.
        if (ReadUpTo(source, extra) < extra.size()) {
            ThrowDamaged(name + " ends inside its LZMA header");
        }
        body =
            std::make_unique<LzmaBody>(source, name, std::span(extra).last<LzmaPropertiesSize>());
    }

    std::vector<std::byte> rect;
    // Two steps, because the first byte tells how many are needed; the second call keeps that byte
    // and adds the rest. False can come only from a PlainBody.
    if (!body->Fill(rect, 1) || !body->Fill(rect, RectReader::SizeInBytes(rect[0]))) {
        ThrowDamaged(name + " ends before the stage size");
    }
    RectReader reader(rect);
    const unsigned bits = reader.ReadUnsigned(5);
    MovieHeader result;
    result.signature = signature;
    result.version = std::to_integer<int>(fixed[3]);
    // The four reads share the reader's position, so their order is the order of the fields in the
    // file.
    result.xMin = reader.ReadSigned(bits);
    result.xMax = reader.ReadSigned(bits);
    result.yMin = reader.ReadSigned(bits);
    result.yMax = reader.ReadSigned(bits);
    return result;
}

}  // namespace

MovieHeader ParseMovieHeader(const ByteSource& source, std::string_view movieName) {
    return Parse(source, movieName, NotAMovie::EmptyStage);
}

MovieHeader ParseCompleteMovieHeader(const ByteSource& source, std::string_view movieName) {
    return Parse(source, movieName, NotAMovie::Damaged);
}

MovieHeader ParseMovieHeader(std::span<const std::byte> movie, std::string_view movieName) {
    // Each call cuts what it copied off the front of `movie`, so the next one continues there;
    // once the span is empty, the count of 0 signals the end.
    const ByteSource source = [&movie](std::span<std::byte> buffer) {
        const std::size_t count = std::min(buffer.size(), movie.size());
        std::copy_n(movie.begin(), count, buffer.begin());
        movie = movie.subspan(count);
        return count;
    };
    return ParseMovieHeader(source, movieName);
}

}  // namespace vorlenta
