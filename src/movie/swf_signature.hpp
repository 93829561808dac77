#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace vorlenta {

// The first three bytes of a movie, which say how its body after the 8-byte header is stored.
enum class Signature {
    NotSwf,  // the bytes are no movie's
    Fws,     // uncompressed
    Cws,     // zlib
    Zws,     // LZMA
};

// The signature the bytes start with; NotSwf when they are fewer than three or start otherwise.
Signature ReadSignature(std::span<const std::byte> bytes);

// "FWS", "CWS" or "ZWS"; empty for NotSwf.
std::string_view SignatureName(Signature signature);

}  // namespace vorlenta
