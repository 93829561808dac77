/*
 * Turns UTF-8 into UTF-16 in two passes, one measuring, one filling.
 */
#include "app/win32/wide_text.hpp"

#include <windows.h>

namespace vorlenta {

std::wstring WideFromUtf8(std::string_view text) {
    // MultiByteToWideChar fails on a zero length, so empty text returns early.
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

}  // namespace vorlenta
