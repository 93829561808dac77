/*
 * Prepares and registers the window classes whose messages go to WindowObject::Procedure, which
 * expects the creating object as the creation parameter.
 */
#include "app/win32/window_class.hpp"

#include "app/win32/window_object.hpp"
#include "movie/failure.hpp"

namespace vorlenta {

WNDCLASSEXW DoubleClickWindowClass(HINSTANCE instance, const wchar_t* name) {
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.style = CS_DBLCLKS;
    type.lpfnWndProc = &WindowObject::Procedure;
    type.hInstance = instance;
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.lpszClassName = name;
    return type;
}

void RegisterWindowClassOnce(const WNDCLASSEXW& type, const char* failure) {
    WNDCLASSEXW existing{};
    // Registering a name twice for one instance fails, so a second window of the class stops here.
    if (GetClassInfoExW(type.hInstance, type.lpszClassName, &existing)) return;
    if (RegisterClassExW(&type) == 0) throw Failure(failure);
}

}  // namespace vorlenta
