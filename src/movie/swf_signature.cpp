/*
 * Maps a movie's leading bytes to a signature and back to text. ReadSignature compares against the
 * names SignatureName returns, so the spellings stand in one place.
 */
#include "movie/swf_signature.hpp"

#include <algorithm>

namespace vorlenta {

Signature ReadSignature(std::span<const std::byte> bytes) {
    for (const Signature signature : {Signature::Fws, Signature::Cws, Signature::Zws}) {
        const std::string_view name = SignatureName(signature);
        // The length is checked first, so the comparison never reads past a short input.
        if (bytes.size() >= name.size() &&
            std::equal(name.begin(), name.end(), bytes.begin(),
                       [](char c, std::byte b) { return static_cast<std::byte>(c) == b; })) {
            return signature;
        }
    }
    return Signature::NotSwf;
}

std::string_view SignatureName(Signature signature) {
    switch (signature) {
        case Signature::Fws:
            return "FWS";
        case Signature::Cws:
            return "CWS";
        case Signature::Zws:
            return "ZWS";
        case Signature::NotSwf:
            break;
    }
    return "";
}

}  // namespace vorlenta
