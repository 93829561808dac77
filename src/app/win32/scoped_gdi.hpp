#pragma once

#include <windows.h>

#include <utility>

namespace vorlenta {

// A GDI object of ours (a bitmap, a font), deleted with its holder.
template <class Handle>
class ScopedGdiObject {
public:
    explicit ScopedGdiObject(Handle handle) : handle_(handle) {}
    ~ScopedGdiObject() {
        if (handle_ != nullptr) DeleteObject(handle_);
    }
    ScopedGdiObject(const ScopedGdiObject&) = delete;
    ScopedGdiObject& operator=(const ScopedGdiObject&) = delete;
    ScopedGdiObject(ScopedGdiObject&& other) noexcept
        : handle_(std::exchange(other.handle_, nullptr)) {}
    // The object held before goes with `other`.
    ScopedGdiObject& operator=(ScopedGdiObject&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }

    Handle Get() const { return handle_; }

private:
    Handle handle_;
};

using ScopedBitmap = ScopedGdiObject<HBITMAP>;
using ScopedFont = ScopedGdiObject<HFONT>;

// A memory device context like `compatibleWith`, deleted with its holder.
class ScopedMemoryDc {
public:
    explicit ScopedMemoryDc(HDC compatibleWith) : dc_(CreateCompatibleDC(compatibleWith)) {}
    ~ScopedMemoryDc() {
        if (dc_ != nullptr) DeleteDC(dc_);
    }
    ScopedMemoryDc(const ScopedMemoryDc&) = delete;
    ScopedMemoryDc& operator=(const ScopedMemoryDc&) = delete;

    HDC Get() const { return dc_; }

private:
    HDC dc_;
};

// An object selected into a device context for as long as the holder lives; the one it replaced
// goes back, so that neither is deleted while selected.
class ScopedSelectObject {
public:
    ScopedSelectObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~ScopedSelectObject() {
        if (previous_ != nullptr && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    }
    ScopedSelectObject(const ScopedSelectObject&) = delete;
    ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// One WM_PAINT, from BeginPaint to EndPaint.
class ScopedPaint {
public:
    explicit ScopedPaint(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
    ~ScopedPaint() { EndPaint(window_, &paint_); }
    ScopedPaint(const ScopedPaint&) = delete;
    ScopedPaint& operator=(const ScopedPaint&) = delete;

    HDC Dc() const { return dc_; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

// A bitmap selected into a memory device context of its own, to copy from.
class BitmapSource {
public:
    BitmapSource(HDC compatibleWith, HBITMAP bitmap)
        : dc_(compatibleWith), selected_(dc_.Get(), bitmap) {
        GetObjectW(bitmap, sizeof size_, &size_);
    }

    HDC Dc() const { return dc_.Get(); }
    int Width() const { return size_.bmWidth; }
    int Height() const { return size_.bmHeight; }

private:
    ScopedMemoryDc dc_;
    ScopedSelectObject selected_;
    BITMAP size_{};
};

// An area drawn off screen and then copied to its target in one go, so that nothing flickers.
class OffscreenBuffer {
public:
    OffscreenBuffer(HDC target, int width, int height)
        : target_(target),
          width_(width),
          height_(height),
          dc_(target),
          surface_(CreateCompatibleBitmap(target, width, height)),
          selected_(dc_.Get(), surface_.Get()) {}

    HDC Dc() const { return dc_.Get(); }
    void CopyTo(int left, int top) const {
        BitBlt(target_, left, top, width_, height_, dc_.Get(), 0, 0, SRCCOPY);
    }

private:
    HDC target_;
    int width_;
    int height_;
    // In this order, so that the surface is deselected before it and the context are deleted.
    ScopedMemoryDc dc_;
    ScopedBitmap surface_;
    ScopedSelectObject selected_;
};

}  // namespace vorlenta
