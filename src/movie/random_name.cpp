/*
 * Turns system random bytes into hexadecimal text, two digits from each byte.
 */
#include "movie/random_name.hpp"

#include <vector>

#include "movie/system_random.hpp"

namespace vorlenta {

NativePath RandomHexDigits(std::size_t count) {
    static constexpr char digits[] = "0123456789abcdef";
    // Rounded up: 5 digits take 3 bytes, and the last high half goes unused.
    std::vector<std::byte> bits((count + 1) / 2);
    FillWithSystemRandom(bits);
    NativePath text;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned byte = std::to_integer<unsigned>(bits[i / 2]);
        // The low half comes first, so 0xA7 gives "7a".
        text += static_cast<NativePath::value_type>(digits[i % 2 == 0 ? byte & 0xF : byte >> 4]);
    }
    return text;
}

}  // namespace vorlenta
