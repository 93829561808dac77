// Checks the slot of every method src/flash/ruffle/webview2/webview2_interfaces.hpp declares
// against the slots of Microsoft's published WebView2.h, copied into the table below by hand
// from that header (IUnknown takes slots 0 to 2). A placeholder left out or one too many moves
// every later slot, which this shows before a real computer crashes on it. GCC lays out a
// pointer to a virtual member as 1 + the slot's byte offset in the table.
#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "flash/ruffle/webview2/webview2_interfaces.hpp"

namespace {

// Reads the slot out of the bits of a member pointer, so no object is made and no method is
// called. Method is deduced as the whole pointer type, so methods of any signature and calling
// convention can be passed. The method must be virtual: for a non-virtual one the first word is
// the function's address, and the result would be a meaningless number. An overloaded name would
// not compile, as nothing tells the template which overload to take.
template <class Method>
std::ptrdiff_t SlotOf(Method method) {
    // The arithmetic below holds only for a two-word pointer, a table offset or address followed
    // by an adjustment of the object pointer. A compiler with another layout, such as MSVC with
    // its one-word pointers for simple classes, stops here instead of giving wrong slots.
    static_assert(sizeof method == 2 * sizeof(std::ptrdiff_t));
    // Signed words, to match the offset and the return type. Only the first is used; the second
    // takes the adjustment, so that the copy has room for the whole pointer.
    std::ptrdiff_t words[2];
    // The language has no cast from a member pointer to an integer, and reading it through a
    // pointer of another type would break the aliasing rules, so the bytes are copied.
    std::memcpy(words, &method, sizeof words);
    // Takes off the 1 that marks a virtual method, then turns bytes into slots. For slot 5 in a
    // 64-bit build the word is 5 * 8 + 1 = 41, and (41 - 1) / 8 = 5; in a 32-bit build it is 21,
    // and (21 - 1) / 4 = 5. The cast keeps the division signed, where sizeof alone would make it
    // unsigned.
    return (words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// One row of the comparison. The SLOT macro fills the members by position, so their order here
// must stay the order of the values there.
struct Slot {
    // Points to a string literal made by the macro, so it stays valid for the whole run and
    // nothing has to free it.
    const char* name;
    // Computed from the header as this build compiled it, so it follows every change to the
    // declarations.
    std::ptrdiff_t declared;
    // Typed in by hand and independent of the project's header. Taking it from the declarations
    // would make the comparison prove nothing.
    std::ptrdiff_t published;
};

// A macro because a function could not turn its arguments into text. SLOT(ICoreWebView2, Navigate,
// 5) gives the name "ICoreWebView2::Navigate", the slot computed from &ICoreWebView2::Navigate,
// and 5. The same tokens make the name and the pointer, so a report cannot name another method
// than the one measured. A method that is renamed or removed in the header stops the build here.
#define SLOT(Interface, Method, Published)                             \
    Slot {                                                             \
#Interface "::" #Method, SlotOf(&Interface::Method), Published \
    }

// Only what stands here is compared, so a newly declared method needs a row of its own. Numbers
// start at 3 for each interface, but those of Controller2, Settings2 and Settings3 go on where the
// interface before them ends, as an extending interface keeps the earlier slots in front: 25 is
// followed by 26, 20 by 21, and 22 by 23. One extra virtual method just before
// remove_ContentLoading would move it from 10 to 11 and shift each ICoreWebView2 row down to 57,
// giving 48 mismatches.
const Slot Slots[] = {
    SLOT(ICoreWebView2, get_Settings, 3),
    SLOT(ICoreWebView2, get_Source, 4),
    SLOT(ICoreWebView2, Navigate, 5),
    SLOT(ICoreWebView2, NavigateToString, 6),
    SLOT(ICoreWebView2, add_NavigationStarting, 7),
    SLOT(ICoreWebView2, remove_NavigationStarting, 8),
    SLOT(ICoreWebView2, add_ContentLoading, 9),
    SLOT(ICoreWebView2, remove_ContentLoading, 10),
    SLOT(ICoreWebView2, add_SourceChanged, 11),
    SLOT(ICoreWebView2, remove_SourceChanged, 12),
    SLOT(ICoreWebView2, add_HistoryChanged, 13),
    SLOT(ICoreWebView2, remove_HistoryChanged, 14),
    SLOT(ICoreWebView2, add_NavigationCompleted, 15),
    SLOT(ICoreWebView2, remove_NavigationCompleted, 16),
    SLOT(ICoreWebView2, add_FrameNavigationStarting, 17),
    SLOT(ICoreWebView2, remove_FrameNavigationStarting, 18),
    SLOT(ICoreWebView2, add_FrameNavigationCompleted, 19),
    SLOT(ICoreWebView2, remove_FrameNavigationCompleted, 20),
    SLOT(ICoreWebView2, add_ScriptDialogOpening, 21),
    SLOT(ICoreWebView2, remove_ScriptDialogOpening, 22),
    SLOT(ICoreWebView2, add_PermissionRequested, 23),
    SLOT(ICoreWebView2, remove_PermissionRequested, 24),
    SLOT(ICoreWebView2, add_ProcessFailed, 25),
    SLOT(ICoreWebView2, remove_ProcessFailed, 26),
    SLOT(ICoreWebView2, AddScriptToExecuteOnDocumentCreated, 27),
    SLOT(ICoreWebView2, RemoveScriptToExecuteOnDocumentCreated, 28),
    SLOT(ICoreWebView2, ExecuteScript, 29),
    SLOT(ICoreWebView2, CapturePreview, 30),
    SLOT(ICoreWebView2, Reload, 31),
    SLOT(ICoreWebView2, PostWebMessageAsJson, 32),
    SLOT(ICoreWebView2, PostWebMessageAsString, 33),
    SLOT(ICoreWebView2, add_WebMessageReceived, 34),
    SLOT(ICoreWebView2, remove_WebMessageReceived, 35),
    SLOT(ICoreWebView2, CallDevToolsProtocolMethod, 36),
    SLOT(ICoreWebView2, get_BrowserProcessId, 37),
    SLOT(ICoreWebView2, get_CanGoBack, 38),
    SLOT(ICoreWebView2, get_CanGoForward, 39),
    SLOT(ICoreWebView2, GoBack, 40),
    SLOT(ICoreWebView2, GoForward, 41),
    SLOT(ICoreWebView2, GetDevToolsProtocolEventReceiver, 42),
    SLOT(ICoreWebView2, Stop, 43),
    SLOT(ICoreWebView2, add_NewWindowRequested, 44),
    SLOT(ICoreWebView2, remove_NewWindowRequested, 45),
    SLOT(ICoreWebView2, add_DocumentTitleChanged, 46),
    SLOT(ICoreWebView2, remove_DocumentTitleChanged, 47),
    SLOT(ICoreWebView2, get_DocumentTitle, 48),
    SLOT(ICoreWebView2, AddHostObjectToScript, 49),
    SLOT(ICoreWebView2, RemoveHostObjectFromScript, 50),
    SLOT(ICoreWebView2, OpenDevToolsWindow, 51),
    SLOT(ICoreWebView2, add_ContainsFullScreenElementChanged, 52),
    SLOT(ICoreWebView2, remove_ContainsFullScreenElementChanged, 53),
    SLOT(ICoreWebView2, get_ContainsFullScreenElement, 54),
    SLOT(ICoreWebView2, add_WebResourceRequested, 55),
    SLOT(ICoreWebView2, remove_WebResourceRequested, 56),
    SLOT(ICoreWebView2, AddWebResourceRequestedFilter, 57),

    SLOT(ICoreWebView2Controller, get_IsVisible, 3),
    SLOT(ICoreWebView2Controller, put_IsVisible, 4),
    SLOT(ICoreWebView2Controller, get_Bounds, 5),
    SLOT(ICoreWebView2Controller, put_Bounds, 6),
    SLOT(ICoreWebView2Controller, get_ZoomFactor, 7),
    SLOT(ICoreWebView2Controller, put_ZoomFactor, 8),
    SLOT(ICoreWebView2Controller, add_ZoomFactorChanged, 9),
    SLOT(ICoreWebView2Controller, remove_ZoomFactorChanged, 10),
    SLOT(ICoreWebView2Controller, SetBoundsAndZoomFactor, 11),
    SLOT(ICoreWebView2Controller, MoveFocus, 12),
    SLOT(ICoreWebView2Controller, add_MoveFocusRequested, 13),
    SLOT(ICoreWebView2Controller, remove_MoveFocusRequested, 14),
    SLOT(ICoreWebView2Controller, add_GotFocus, 15),
    SLOT(ICoreWebView2Controller, remove_GotFocus, 16),
    SLOT(ICoreWebView2Controller, add_LostFocus, 17),
    SLOT(ICoreWebView2Controller, remove_LostFocus, 18),
    SLOT(ICoreWebView2Controller, add_AcceleratorKeyPressed, 19),
    SLOT(ICoreWebView2Controller, remove_AcceleratorKeyPressed, 20),
    SLOT(ICoreWebView2Controller, get_ParentWindow, 21),
    SLOT(ICoreWebView2Controller, put_ParentWindow, 22),
    SLOT(ICoreWebView2Controller, NotifyParentWindowPositionChanged, 23),
    SLOT(ICoreWebView2Controller, Close, 24),
    SLOT(ICoreWebView2Controller, get_CoreWebView2, 25),
    SLOT(ICoreWebView2Controller2, get_DefaultBackgroundColor, 26),
    SLOT(ICoreWebView2Controller2, put_DefaultBackgroundColor, 27),

    SLOT(ICoreWebView2Environment, CreateCoreWebView2Controller, 3),
    SLOT(ICoreWebView2Environment, CreateWebResourceResponse, 4),

    SLOT(ICoreWebView2Settings, get_IsScriptEnabled, 3),
    SLOT(ICoreWebView2Settings, put_IsScriptEnabled, 4),
    SLOT(ICoreWebView2Settings, get_IsWebMessageEnabled, 5),
    SLOT(ICoreWebView2Settings, put_IsWebMessageEnabled, 6),
    SLOT(ICoreWebView2Settings, get_AreDefaultScriptDialogsEnabled, 7),
    SLOT(ICoreWebView2Settings, put_AreDefaultScriptDialogsEnabled, 8),
    SLOT(ICoreWebView2Settings, get_IsStatusBarEnabled, 9),
    SLOT(ICoreWebView2Settings, put_IsStatusBarEnabled, 10),
    SLOT(ICoreWebView2Settings, get_AreDevToolsEnabled, 11),
    SLOT(ICoreWebView2Settings, put_AreDevToolsEnabled, 12),
    SLOT(ICoreWebView2Settings, get_AreDefaultContextMenusEnabled, 13),
    SLOT(ICoreWebView2Settings, put_AreDefaultContextMenusEnabled, 14),
    SLOT(ICoreWebView2Settings, get_AreHostObjectsAllowed, 15),
    SLOT(ICoreWebView2Settings, put_AreHostObjectsAllowed, 16),
    SLOT(ICoreWebView2Settings, get_IsZoomControlEnabled, 17),
    SLOT(ICoreWebView2Settings, put_IsZoomControlEnabled, 18),
    SLOT(ICoreWebView2Settings, get_IsBuiltInErrorPageEnabled, 19),
    SLOT(ICoreWebView2Settings, put_IsBuiltInErrorPageEnabled, 20),
    SLOT(ICoreWebView2Settings2, get_UserAgent, 21),
    SLOT(ICoreWebView2Settings2, put_UserAgent, 22),
    SLOT(ICoreWebView2Settings3, get_AreBrowserAcceleratorKeysEnabled, 23),
    SLOT(ICoreWebView2Settings3, put_AreBrowserAcceleratorKeysEnabled, 24),

    SLOT(ICoreWebView2NavigationStartingEventArgs, get_Uri, 3),
    SLOT(ICoreWebView2NavigationStartingEventArgs, get_IsUserInitiated, 4),
    SLOT(ICoreWebView2NavigationStartingEventArgs, get_IsRedirected, 5),
    SLOT(ICoreWebView2NavigationStartingEventArgs, get_RequestHeaders, 6),
    SLOT(ICoreWebView2NavigationStartingEventArgs, get_Cancel, 7),
    SLOT(ICoreWebView2NavigationStartingEventArgs, put_Cancel, 8),
    SLOT(ICoreWebView2NavigationCompletedEventArgs, get_IsSuccess, 3),
    SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_Uri, 3),
    SLOT(ICoreWebView2NewWindowRequestedEventArgs, put_NewWindow, 4),
    SLOT(ICoreWebView2NewWindowRequestedEventArgs, get_NewWindow, 5),
    SLOT(ICoreWebView2NewWindowRequestedEventArgs, put_Handled, 6),
    SLOT(ICoreWebView2WebMessageReceivedEventArgs, get_Source, 3),
    SLOT(ICoreWebView2WebMessageReceivedEventArgs, get_WebMessageAsJson, 4),
    SLOT(ICoreWebView2WebMessageReceivedEventArgs, TryGetWebMessageAsString, 5),
    SLOT(ICoreWebView2WebResourceRequest, get_Uri, 3),
    SLOT(ICoreWebView2WebResourceRequest, put_Uri, 4),
    SLOT(ICoreWebView2WebResourceRequest, get_Method, 5),
    SLOT(ICoreWebView2WebResourceRequest, put_Method, 6),
    SLOT(ICoreWebView2WebResourceRequest, get_Content, 7),
    SLOT(ICoreWebView2WebResourceRequest, put_Content, 8),
    SLOT(ICoreWebView2WebResourceRequest, get_Headers, 9),
    SLOT(ICoreWebView2HttpRequestHeaders, GetHeader, 3),
    SLOT(ICoreWebView2WebResourceRequestedEventArgs, get_Request, 3),
    SLOT(ICoreWebView2WebResourceRequestedEventArgs, get_Response, 4),
    SLOT(ICoreWebView2WebResourceRequestedEventArgs, put_Response, 5),
    SLOT(ICoreWebView2WebResourceRequestedEventArgs, GetDeferral, 6),
    SLOT(ICoreWebView2Deferral, Complete, 3),
    SLOT(ICoreWebView2ProcessFailedEventArgs, get_ProcessFailedKind, 3),

    SLOT(ICoreWebView2EnvironmentOptions, get_AdditionalBrowserArguments, 3),
    SLOT(ICoreWebView2EnvironmentOptions, put_AdditionalBrowserArguments, 4),
    SLOT(ICoreWebView2EnvironmentOptions, get_Language, 5),
    SLOT(ICoreWebView2EnvironmentOptions, put_Language, 6),
    SLOT(ICoreWebView2EnvironmentOptions, get_TargetCompatibleBrowserVersion, 7),
    SLOT(ICoreWebView2EnvironmentOptions, put_TargetCompatibleBrowserVersion, 8),
    SLOT(ICoreWebView2EnvironmentOptions, get_AllowSingleSignOnUsingOSPrimaryAccount, 9),
    SLOT(ICoreWebView2EnvironmentOptions, put_AllowSingleSignOnUsingOSPrimaryAccount, 10),

    SLOT(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, Invoke, 3),
    SLOT(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, Invoke, 3),
    SLOT(ICoreWebView2NavigationStartingEventHandler, Invoke, 3),
    SLOT(ICoreWebView2NavigationCompletedEventHandler, Invoke, 3),
    SLOT(ICoreWebView2NewWindowRequestedEventHandler, Invoke, 3),
    SLOT(ICoreWebView2WebMessageReceivedEventHandler, Invoke, 3),
    SLOT(ICoreWebView2WebResourceRequestedEventHandler, Invoke, 3),
    SLOT(ICoreWebView2ProcessFailedEventHandler, Invoke, 3),
};

}  // namespace

// Needs no window, no COM set-up and no WebView2 runtime, as the slots come from the compiled
// declarations alone. It goes through the whole table before it decides, so one run shows how far
// a shift reaches.
int main() {
    int wrong = 0;
    for (const Slot& slot : Slots) {
        // The first row reported for an interface is usually the place to look, since a shift
        // carries on to the rows after it. Two neighbours in swapped order show up as just two
        // rows, each with the other's number.
        if (slot.declared != slot.published) {
            // The casts are needed because %d takes an int, while ptrdiff_t is wider in a 64-bit
            // build.
            std::printf("%s is declared in slot %d, published in slot %d\n", slot.name,
                        static_cast<int>(slot.declared), static_cast<int>(slot.published));
            // Counts rows, not causes: a single misplaced declaration can add many.
            ++wrong;
        }
    }
    // Printed on success and failure alike. The size is cast before the subtraction, so the sum is
    // done in int and matches %d.
    std::printf("%d of %d slots as published\n", static_cast<int>(std::size(Slots)) - wrong,
                static_cast<int>(std::size(Slots)));
    // The exit code says only whether there was a mismatch; the number of them is in the line
    // above.
    return wrong == 0 ? 0 : 1;
}
