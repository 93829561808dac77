/*
 * Writes a 32-bit code as fixed-width hexadecimal text.
 */
#include "movie/hex_code.hpp"

namespace vorlenta {

std::string HexCode(std::uint32_t code) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text = "0x";
    // Highest digit first, leading zeros kept: 0x1F becomes "0x0000001F".
    for (int shift = 28; shift >= 0; shift -= 4) text += digits[(code >> shift) & 0xF];
    return text;
}

}  // namespace vorlenta
