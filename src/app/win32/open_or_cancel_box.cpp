#include "app/win32/open_or_cancel_box.hpp"

namespace vorlenta {
namespace {

// Set while the box is about to show, on the one thread that shows windows: a box shown later from
// inside it (an error the loop meets meanwhile) keeps its own buttons.
HHOOK renaming = nullptr;

bool IsDialog(HWND window) {
    wchar_t className[16] = {};
    return GetClassNameW(window, className, 16) > 0 && lstrcmpW(className, L"#32770") == 0;
}

LRESULT CALLBACK RenameOkButton(int code, WPARAM wParam, LPARAM lParam) {
    const HHOOK hook = renaming;
    if (code == HCBT_ACTIVATE && IsDialog(reinterpret_cast<HWND>(wParam))) {
        SetDlgItemTextW(reinterpret_cast<HWND>(wParam), IDOK, L"&Open");
        UnhookWindowsHookEx(hook);
        renaming = nullptr;
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace

bool AskOpenOrCancel(HWND owner, const std::wstring& question, const std::wstring& title) {
    renaming = SetWindowsHookExW(WH_CBT, &RenameOkButton, nullptr, GetCurrentThreadId());
    const int answer = MessageBoxW(owner, question.c_str(), title.c_str(),
                                   MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (renaming != nullptr) {
        UnhookWindowsHookEx(renaming);
        renaming = nullptr;
    }
    return answer == IDOK;
}

}  // namespace vorlenta
