#include "app/win32/bitmaps.hpp"

#include <stdexcept>

namespace vorlenta {

ScopedBitmap LoadBitmapResource(HINSTANCE instance, int id, const char* failure) {
    auto* bitmap = static_cast<HBITMAP>(
        LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (bitmap == nullptr) throw std::runtime_error(failure);
    return ScopedBitmap(bitmap);
}

void StretchBitmap(HDC dc, HBITMAP bitmap, const RECT& area) {
    const BitmapSource source(dc, bitmap);
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, source.Dc(),
               0, 0, source.Width(), source.Height(), SRCCOPY);
}

}  // namespace vorlenta
