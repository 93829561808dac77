/*
 * Ties each window to the C++ object that created it: Create passes the object as the creation
 * parameter, and Procedure stores it in the window's user data and forwards messages to its
 * OnMessage.
 */
#include "app/win32/window_object.hpp"

namespace vorlenta {

WindowObject::~WindowObject() {
    if (IsWindow(window_)) {
        Disown();
        DestroyWindow(window_);
    }
}

HWND WindowObject::Create(DWORD extendedStyle, const wchar_t* className, const wchar_t* title,
                          DWORD style, int left, int top, int width, int height, HWND parent,
                          HINSTANCE instance) {
    return CreateWindowExW(extendedStyle, className, title, style, left, top, width, height, parent,
                           nullptr, instance, this);
}

void WindowObject::Disown() {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
}

LRESULT CALLBACK WindowObject::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<WindowObject*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<WindowObject*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Null before WM_NCCREATE, since WM_GETMINMAXINFO can come earlier, and again after Disown;
    // both cases get default handling.
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return self->OnMessage(message, wParam, lParam);
}

}  // namespace vorlenta
