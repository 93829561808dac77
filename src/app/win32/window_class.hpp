#pragma once

#include <windows.h>

namespace vorlenta {

// A window class of ours, not yet registered, whose windows are run by a WindowObject. Each one
// takes double-clicks, since the hook that leaves full screen sees left double-clicks only from
// classes that ask for them.
WNDCLASSEXW DoubleClickWindowClass(HINSTANCE instance, const wchar_t* name);

// Registers the class unless an earlier window already did; throws `failure` when it cannot.
void RegisterWindowClassOnce(const WNDCLASSEXW& type, const char* failure);

}  // namespace vorlenta
