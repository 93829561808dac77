#pragma once

#include <windows.h>

#include <string>

namespace vorlenta {

// A question message box whose buttons read Open and Cancel, Cancel the default; true for Open.
// The box is the system's own, with its OK button renamed as it shows.
bool AskOpenOrCancel(HWND owner, const std::wstring& question, const std::wstring& title);

}  // namespace vorlenta
