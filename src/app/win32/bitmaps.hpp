#pragma once

#include <windows.h>

#include "app/win32/scoped_gdi.hpp"

namespace vorlenta {

// A bitmap of the program's resources. Throws std::runtime_error with `failure` when it is
// missing.
ScopedBitmap LoadBitmapResource(HINSTANCE instance, int id, const char* failure);

// The whole bitmap stretched over `area` of `dc`.
void StretchBitmap(HDC dc, HBITMAP bitmap, const RECT& area);

}  // namespace vorlenta
