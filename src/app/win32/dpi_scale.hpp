#pragma once

#include <windows.h>

namespace vorlenta {

// The dots per inch a window is drawn at, against the 96 of the form's design. The controller
// works in 96-dpi pixels; the window classes convert at their edge.
class DpiScale {
public:
    static constexpr UINT DesignDpi = USER_DEFAULT_SCREEN_DPI;

    explicit DpiScale(UINT dpi = DesignDpi) : dpi_(dpi == 0 ? DesignDpi : dpi) {}

    UINT Dpi() const { return dpi_; }
    // A length or a coordinate in 96-dpi pixels, in pixels of this DPI, and back; both round to
    // the nearest pixel.
    int ToPixels(int designPixels) const {
        return MulDiv(designPixels, static_cast<int>(dpi_), static_cast<int>(DesignDpi));
    }
    int ToDesign(int pixels) const {
        return MulDiv(pixels, static_cast<int>(DesignDpi), static_cast<int>(dpi_));
    }

    friend bool operator==(const DpiScale&, const DpiScale&) = default;

private:
    UINT dpi_;
};

// The DPI of the system: of the primary monitor when the user signed in.
UINT SystemDpi();

// The DPI of the monitor the window is on: GetDpiForWindow on Windows 10 1607 and later, the
// system's before. Windows 8.1 tells of a monitor's own DPI only through WM_DPICHANGED.
UINT WindowDpi(HWND window);

// The outer size of a window of this style whose client area is `clientWidth` × `clientHeight`
// at `dpi`. Before Windows 10 1607 the frame is the system DPI's.
SIZE OuterSizeForDpi(DWORD style, DWORD extendedStyle, int clientWidth, int clientHeight, UINT dpi);

}  // namespace vorlenta
