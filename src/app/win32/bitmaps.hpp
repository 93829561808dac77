#pragma once

#include <windows.h>

#include "app/win32/dpi_scale.hpp"
#include "app/win32/scoped_gdi.hpp"

namespace vorlenta {

// A picture of the artwork in both its sizes, each drawn for its own: the design's, and twice it
// for a screen of 200 % and more, so that it stays sharp there.
class ArtworkBitmap {
public:
    // Throws Failure with `failure` when either is missing.
    ArtworkBitmap(HINSTANCE instance, int id, const char* failure);

    HBITMAP For(const DpiScale& scale) const;

private:
    ScopedBitmap design_;
    ScopedBitmap doubled_;
};

// The whole bitmap stretched over `area` of `dc`.
void StretchBitmap(HDC dc, HBITMAP bitmap, const RECT& area);

}  // namespace vorlenta
