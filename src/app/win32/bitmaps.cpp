/*
 * Loads each picture in two sizes, picks one by DPI and stretches it over a target rectangle.
 */
#include "app/win32/bitmaps.hpp"

#include "app/win32/resource_ids.h"
#include "movie/failure.hpp"

namespace vorlenta {

namespace {

ScopedBitmap LoadBitmapResource(HINSTANCE instance, int id, const char* failure) {
    auto* bitmap = static_cast<HBITMAP>(
        LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (bitmap == nullptr) throw Failure(failure);
    return ScopedBitmap(bitmap);
}

}  // namespace

ArtworkBitmap::ArtworkBitmap(HINSTANCE instance, int id, const char* failure)
    : design_(LoadBitmapResource(instance, id, failure)),
      doubled_(LoadBitmapResource(instance, IDB_DOUBLED(id), failure)) {}

HBITMAP ArtworkBitmap::For(const DpiScale& scale) const {
    // The switch comes at 2 * 96 = 192 dpi; at 144 the design's size is still used, stretched.
    return scale.Dpi() >= 2 * DpiScale::DesignDpi ? doubled_.Get() : design_.Get();
}

void StretchBitmap(HDC dc, HBITMAP bitmap, const RECT& area) {
    const BitmapSource source(dc, bitmap);
    // When shrinking, this mode drops surplus rows and columns instead of combining their colours.
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, source.Dc(),
               0, 0, source.Width(), source.Height(), SRCCOPY);
}

}  // namespace vorlenta
