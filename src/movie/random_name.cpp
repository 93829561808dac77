#include "movie/random_name.hpp"

#include <cstdint>
#include <random>

namespace vorlenta {

NativePath RandomHexDigits(std::size_t count) {
    static constexpr char digits[] = "0123456789abcdef";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    NativePath text;
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < count; ++i, bits >>= 4) {
        if (i % 16 == 0) bits = generator();
        text += static_cast<NativePath::value_type>(digits[bits & 0xF]);
    }
    return text;
}

}  // namespace vorlenta
