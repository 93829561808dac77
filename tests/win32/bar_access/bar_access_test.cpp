// The control bar's buttons as a screen reader finds them through Microsoft Active
// Accessibility: named Play, Full size and Stop, in that tab order, each a tab stop, and
// unavailable while the playback state has them disabled. Their role is left unchecked: Wine's
// oleacc gives every standard button the role of a plain client area. Prints one line and exits
// 0 when all is well, 1 otherwise.
#include <ole2.h>
#include <oleacc.h>
#include <windows.h>

#include <array>
#include <cstdio>
#include <string>

#include "app/win32/win32_main_window.hpp"

namespace {

// Set by a failed check and read at the end of wmain, so one run can report several failures.
bool failed = false;

void Expect(bool condition, const std::string& what) {
    if (!condition) {
        std::printf("FAIL %s\n", what.c_str());
        failed = true;
    }
}

// Cuts each character to one byte, which is enough for ASCII names. Null gives an empty string, so
// a missing name can still be printed.
std::string Narrow(const wchar_t* text) {
    std::string narrow;
    for (; text != nullptr && *text != L'\0'; ++text) narrow += static_cast<char>(*text);
    return narrow;
}

struct Expected {
    const wchar_t* name;
    // Also settles the stopped state, where the opposite is expected.
    bool availableWhilePlaying;
};

// Walks the bar's child windows in Z order, which is the order Tab follows, and compares each with
// its row in the table. A missing button or accessible object ends the walk, as the later rows
// depend on it.
void ExpectButtons(HWND bar, vorlenta::PlaybackState state) {
    constexpr std::array<Expected, 3> inTabOrder{
        {{L"Play", false}, {L"Full size", true}, {L"Stop", true}}};
    const bool playing = state == vorlenta::PlaybackState::Playing;
    const std::string when = playing ? " while playing" : " while stopped";
    HWND button = GetWindow(bar, GW_CHILD);
    for (const Expected& expected : inTabOrder) {
        const std::string name = Narrow(expected.name);
        if (button == nullptr) {
            Expect(false, "no button " + name);
            return;
        }
        Expect((GetWindowLongW(button, GWL_STYLE) & WS_TABSTOP) != 0, name + " is no tab stop");
        IAccessible* accessible = nullptr;
        const HRESULT found = AccessibleObjectFromWindow(button, static_cast<DWORD>(OBJID_CLIENT),
                                                         __uuidof(IAccessible),
                                                         reinterpret_cast<void**>(&accessible));
        if (FAILED(found)) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(found));
            Expect(false, name + " has no accessible object (HRESULT " + code + ")");
            return;
        }
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        // Asks about the button itself, not one of its child elements.
        self.lVal = CHILDID_SELF;
        // Stays null if no name is given, which then fails the comparison below.
        BSTR told = nullptr;
        accessible->get_accName(self, &told);
        Expect(told != nullptr && std::wstring(told) == expected.name,
               "the button where " + name + " belongs is named \"" + Narrow(told) + "\"");
        // The caller owns the returned string.
        SysFreeString(told);
        VARIANT states;
        VariantInit(&states);
        accessible->get_accState(self, &states);
        const bool available = states.vt == VT_I4 && (states.lVal & STATE_SYSTEM_UNAVAILABLE) == 0;
        // Play has false: while playing, false == true expects it unavailable; while stopped,
        // false == false expects it available. Full size and Stop come out the other way round.
        Expect(available == (expected.availableWhilePlaying == playing),
               name + (available ? " is available" : " is unavailable") + when);
        accessible->Release();
        button = GetWindow(button, GW_HWNDNEXT);
    }
}

}  // namespace

int wmain() {
    if (FAILED(CoInitialize(nullptr))) {
        std::printf("FAIL COM cannot start\n");
        return 1;
    }
    {
        // The inner block ends the window's life before CoUninitialize.
        vorlenta::Win32MainWindow window(GetModuleHandleW(nullptr), L"Vorlenta");
        window.LayOutControlBar();
        // The bar is taken to be the window's first child. The same handle serves both passes, so
        // the second one checks that the buttons' states have followed the change of playback
        // state.
        const HWND bar = GetWindow(window.Handle(), GW_CHILD);
        window.ShowPlaybackState(vorlenta::PlaybackState::Playing);
        ExpectButtons(bar, vorlenta::PlaybackState::Playing);
        window.ShowPlaybackState(vorlenta::PlaybackState::Stopped);
        ExpectButtons(bar, vorlenta::PlaybackState::Stopped);
        window.Destroy();
    }
    CoUninitialize();
    if (failed) return 1;
    std::printf("ok   the bar's buttons are named, in their tab order\n");
    return 0;
}
