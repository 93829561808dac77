#pragma once

#include <windows.h>

namespace vorlenta {

// A window of one of our classes, run by the object that created it. Every class we register has
// the one procedure, which finds that object and forwards the window's messages to it.
class WindowObject {
public:
    WindowObject(const WindowObject&) = delete;
    WindowObject& operator=(const WindowObject&) = delete;

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    WindowObject() = default;
    // The object owns its window: one still there goes with it, after its messages have been
    // turned away from the object. A derived constructor that throws after Create so leaves no
    // window behind.
    ~WindowObject();

    // CreateWindowExW for a window of ours; its messages reach OnMessage from WM_NCCREATE on,
    // while window_ is already set. Returns nullptr when the window cannot be created.
    HWND Create(DWORD extendedStyle, const wchar_t* className, const wchar_t* title, DWORD style,
                int left, int top, int width, int height, HWND parent, HINSTANCE instance);
    // From here on the window's messages go to DefWindowProc.
    void Disown();

    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

    HWND window_ = nullptr;
};

}  // namespace vorlenta
