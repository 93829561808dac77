#pragma once

#include <cstdint>
#include <string>

namespace vorlenta {

// "0x" and eight upper-case hexadecimal digits, as Windows writes its error codes (HRESULT). Made
// here rather than with printf, whose mingw-w64 implementation would be a tenth of a stub.
std::string HexCode(std::uint32_t code);

}  // namespace vorlenta
