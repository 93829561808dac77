/*
 * Lets C++ code call the WebView2 runtime through abstract structs whose virtual methods line up
 * with the engine's own COM tables. Control starts at the DLL export typed at the end, which hands
 * an environment to a completion handler; the environment creates a controller for a window, again
 * through a handler, and the controller gives out the view. Settings, event handlers and the
 * resource filter belong on the view before the first navigation that is to feel them. From then
 * on the engine calls back through each handler's Invoke, with an args object that carries the
 * question and, for some events, takes the answer. Objects are reference counted through IUnknown,
 * so a pointer kept after a callback needs its own reference.
 */
#pragma once

// The WebView2 interfaces the player uses, declared by us since no SDK is at hand. IIDs and the
// order of the methods are those of Microsoft's published WebView2.h (SDK 1.0): a method's place
// in its interface is its slot in the object's table, so every method before the last one we use
// is declared, called or not, in the published order; methods after it are left out. Interfaces
// we only pass along without calling are declared empty. A slot declared wrongly crashes on a
// real computer and no stand-in can show it, so tests/win32/webview2_slots checks each slot number
// against a table written separately from the published header.
//
// Every method and callback is STDMETHODCALLTYPE: __stdcall for the 32-bit player.

#include <eventtoken.h>
#include <objidl.h>
#include <windows.h>

#include <cstdint>

// The enumerations are v1_enum: 32 bits wide.
enum COREWEBVIEW2_WEB_RESOURCE_CONTEXT : std::int32_t { COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL = 0 };
enum COREWEBVIEW2_MOVE_FOCUS_REASON : std::int32_t {
    COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC = 0
};
// The fixed 32-bit type lets a variable hold values that are not listed here. The engine can
// report further kinds, such as 2, so code that branches on this needs a path for the rest.
enum COREWEBVIEW2_PROCESS_FAILED_KIND : std::int32_t {
    // The browser process serves the whole environment, so its exit ends the views with it and a
    // new environment is needed. After a render process exit the controller and view objects still
    // stand and can navigate again.
    COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED = 0,
    COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED = 1,
};

// Passed by value as four bytes, so the field order is part of the binary contract. Alpha comes
// first: opaque red is {255, 255, 0, 0}. A COLORREF has another layout, with red in its lowest
// byte, and cannot be copied over as it is.
struct COREWEBVIEW2_COLOR {
    BYTE A;
    BYTE R;
    BYTE G;
    BYTE B;
};

// Declared ahead because the interfaces name each other in a circle. The methods take only
// pointers to them, for which an incomplete type is enough.
struct ICoreWebView2;
struct ICoreWebView2Controller;
struct ICoreWebView2Environment;
struct ICoreWebView2Settings;
struct ICoreWebView2NavigationStartingEventHandler;
struct ICoreWebView2NavigationCompletedEventHandler;
struct ICoreWebView2ProcessFailedEventHandler;
struct ICoreWebView2WebMessageReceivedEventHandler;
struct ICoreWebView2NewWindowRequestedEventHandler;
struct ICoreWebView2WebResourceRequestedEventHandler;
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler;

// Passed along, never called.
struct ICoreWebView2WebResourceResponse : public IUnknown {};
// With no Invoke declared, this type can carry a handler pointer but cannot be used to receive a
// script's result. Doing that needs Invoke added in slot 3 with its published signature.
struct ICoreWebView2ExecuteScriptCompletedHandler : public IUnknown {};

// 76eceacb-0462-4d94-ac83-423a6793775e; slots 3 to 57 of its 61.
struct ICoreWebView2 : public IUnknown {
    // The id is a plain constant, so QueryInterface gets it as Iid and not through __uuidof. The
    // first three groups of the written id are numbers, the last two are bytes in reading order:
    // ac83-423a6793775e becomes 0xac, 0x83, 0x42 and so on.
    static constexpr IID Iid{
        0x76eceacb, 0x0462, 0x4d94, {0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e}};
    // IUnknown fills slots 0 to 2, so this is slot 3, 12 bytes into a table of 4-byte pointers.
    // Were NavigateToString left out, add_NavigationStarting would compile to slot 6 and call
    // NavigateToString in the engine. A virtual destructor would shift the slots too, and
    // overloaded names may be regrouped by the compiler, so neither may be added.
    virtual HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) = 0;
    // Strings that come back through an LPWSTR* are allocated by the engine for the caller, who
    // frees them with CoTaskMemFree. The same holds for the string getters of the args and request
    // interfaces below.
    virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) = 0;
    // Returns once the navigation is accepted, not when the page is there. How it ended is told
    // later through NavigationCompleted.
    virtual HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR htmlContent) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* eventHandler,
                           EventRegistrationToken* token) = 0;
    // The token from the matching add call goes by value and is 8 bytes wide. Under __stdcall the
    // callee clears the stack, here 4 bytes for the object and 8 for the token, so a parameter of
    // another width would leave the 32-bit caller's stack off balance.
    virtual HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken token) = 0;
    // An IUnknown* stands in for a handler interface that has no declaration here. A pointer has
    // the same size whatever it points to, so the slot stays right, but the compiler no longer
    // checks the argument: the engine would call the event's real Invoke on whatever object it
    // got. Declare the proper handler before subscribing to such an event.
    virtual HRESULT STDMETHODCALLTYPE add_ContentLoading(IUnknown* eventHandler,
                                                         EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_SourceChanged(IUnknown* eventHandler,
                                                        EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_HistoryChanged(IUnknown* eventHandler,
                                                         EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* eventHandler,
                            EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken token) = 0;
    // Frames share the handler type of the top-level event, so one handler class can serve both,
    // but each needs its own registration. Subscribing to NavigationStarting alone does not report
    // navigations inside frames.
    virtual HRESULT STDMETHODCALLTYPE
    add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* eventHandler,
                                EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    remove_FrameNavigationStarting(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    add_FrameNavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* eventHandler,
                                 EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    remove_FrameNavigationCompleted(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(IUnknown* eventHandler,
                                                              EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_PermissionRequested(IUnknown* eventHandler,
                                                              EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_ProcessFailed(
        ICoreWebView2ProcessFailedEventHandler* eventHandler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(LPCWSTR javaScript,
                                                                          IUnknown* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR id) = 0;
    // The script runs later in the page's process. The HRESULT tells whether the request was
    // taken, not whether the script succeeded.
    virtual HRESULT STDMETHODCALLTYPE
    ExecuteScript(LPCWSTR javaScript, ICoreWebView2ExecuteScriptCompletedHandler* handler) = 0;
    // imageFormat is an enumeration in the published header; a 32-bit integer takes the same place
    // in the call.
    virtual HRESULT STDMETHODCALLTYPE CapturePreview(std::int32_t imageFormat, IStream* imageStream,
                                                     IUnknown* handler) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reload() = 0;
    virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR webMessageAsJson) = 0;
    virtual HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR webMessageAsString) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_WebMessageReceived(
        ICoreWebView2WebMessageReceivedEventHandler* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE CallDevToolsProtocolMethod(LPCWSTR methodName,
                                                                 LPCWSTR parametersAsJson,
                                                                 IUnknown* handler) = 0;
    // Slot 37. The id is the browser process's, not the page's renderer. It has to be read while
    // the view is still open if someone is to wait for that process after closing.
    virtual HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL* canGoBack) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL* canGoForward) = 0;
    virtual HRESULT STDMETHODCALLTYPE GoBack() = 0;
    virtual HRESULT STDMETHODCALLTYPE GoForward() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(LPCWSTR eventName,
                                                                       IUnknown** receiver) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    virtual HRESULT STDMETHODCALLTYPE
    add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* eventHandler,
                           EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(IUnknown* eventHandler,
                                                               EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR name, VARIANT* object) = 0;
    virtual HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() = 0;
    virtual HRESULT STDMETHODCALLTYPE
    add_ContainsFullScreenElementChanged(IUnknown* eventHandler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    remove_ContainsFullScreenElementChanged(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL* contains) = 0;
    // Subscribing is only half of it: the event is raised just for requests that match a filter
    // added through AddWebResourceRequestedFilter below. With a handler and no filter, Invoke is
    // not called at all.
    virtual HRESULT STDMETHODCALLTYPE
    add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* eventHandler,
                             EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken token) = 0;
    // Slot 57, 228 bytes into a 32-bit table, and the reason why so many methods above need
    // declaring. The uri is a pattern in which * matches any run of characters, so a prefix
    // followed by * covers everything under it.
    virtual HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(
        const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT resourceContext) = 0;
};

// 4d00c0d1-9434-4eb6-8078-8697a560334f; all 23 of its methods, slots 3 to 25.
struct ICoreWebView2Controller : public IUnknown {
    static constexpr IID Iid{
        0x4d00c0d1, 0x9434, 0x4eb6, {0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f}};
    virtual HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* isVisible) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL isVisible) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) = 0;
    // The rectangle is in the parent window's client coordinates and is passed whole, 16 bytes by
    // value. Passing a RECT* here would break the call.
    virtual HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoomFactor) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoomFactor) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(IUnknown* eventHandler,
                                                            EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoomFactor) = 0;
    // Puts keyboard focus into the web content. Giving the parent window focus does not do this by
    // itself.
    virtual HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(IUnknown* eventHandler,
                                                             EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_GotFocus(IUnknown* eventHandler,
                                                   EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_LostFocus(IUnknown* eventHandler,
                                                    EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(IUnknown* eventHandler,
                                                                EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE
    remove_AcceleratorKeyPressed(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parentWindow) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND parentWindow) = 0;
    virtual HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() = 0;
    // Ends the view, after which calls on it fail. The browser's processes wind down on their own
    // time, so files in the user-data folder can still be in use when this returns.
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    // Hands back a counted reference, which the caller releases. Keep the controller as well as
    // the view: the controller owns the window side, and the view does not replace it.
    virtual HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** coreWebView2) = 0;
};

// c979903e-d4ca-4228-92eb-47ee3fa96eab; its 2 methods follow the controller's, slots 26 and 27.
struct ICoreWebView2Controller2 : public ICoreWebView2Controller {
    // Ask the controller for this id with QueryInterface instead of casting. An older runtime
    // lacks the interface and answers E_NOINTERFACE, while a cast would call past the end of its
    // table. The slots follow from the base: 3 + 23 = 26.
    static constexpr IID Iid{
        0xc979903e, 0xd4ca, 0x4228, {0x92, 0xeb, 0x47, 0xee, 0x3f, 0xa9, 0x6e, 0xab}};
    virtual HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* color) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color) = 0;
};

// b96d755e-0319-4e92-a296-23436f46a1fc; slots 3 and 4 of its 5 methods.
struct ICoreWebView2Environment : public IUnknown {
    static constexpr IID Iid{
        0xb96d755e, 0x0319, 0x4e92, {0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc}};
    // The HRESULT covers only the start of the work. The controller, or the error that prevented
    // it, arrives at the handler through the message loop, so waiting here without pumping
    // messages would never end.
    virtual HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
        HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) = 0;
    // Responses are made by the environment, not by the view or the request, so whoever answers
    // requests must hold on to it. Headers go in as one string of Name: value lines separated by
    // line breaks. The engine reads the content stream after this call, so the data behind it must
    // last until then.
    virtual HRESULT STDMETHODCALLTYPE
    CreateWebResourceResponse(IStream* content, int statusCode, LPCWSTR reasonPhrase,
                              LPCWSTR headers, ICoreWebView2WebResourceResponse** response) = 0;
};

// e562e4f0-d7fa-43ac-8d71-c05150499f00; all 18 of its methods, slots 3 to 20.
struct ICoreWebView2Settings : public IUnknown {
    static constexpr IID Iid{
        0xe562e4f0, 0xd7fa, 0x43ac, {0x8d, 0x71, 0xc0, 0x51, 0x50, 0x49, 0x9f, 0x00}};
    // BOOL is a 32-bit integer. Receiving it through a one-byte bool would let the engine write
    // over the three bytes that follow.
    virtual HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL* enabled) = 0;
    // Settings reach a page with the next navigation, so they are to be put before Navigate; a
    // page already open keeps the old ones.
    virtual HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* enabled) = 0;
    // With this off, messages posted by the page do not raise WebMessageReceived, even with a
    // handler registered.
    virtual HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL* allowed) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL allowed) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL* enabled) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL enabled) = 0;
};

// ee9a0f68-f46c-4e32-ac23-ef8cac224d2a; its 2 methods, slots 21 and 22. Only a base here.
struct ICoreWebView2Settings2 : public ICoreWebView2Settings {
    // The two methods keep Settings3 in place: 3 + 18 = 21 here, then 21 + 2 = 23 there. Without
    // them put_AreBrowserAcceleratorKeysEnabled would land in slot 22, which is put_UserAgent, and
    // TRUE would be read as a string at address 1.
    static constexpr IID Iid{
        0xee9a0f68, 0xf46c, 0x4e32, {0xac, 0x23, 0xef, 0x8c, 0xac, 0x22, 0x4d, 0x2a}};
    virtual HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* userAgent) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR userAgent) = 0;
};

// fdb5ab74-af33-4854-84f0-0a631deb5eba; its 2 methods, slots 23 and 24.
struct ICoreWebView2Settings3 : public ICoreWebView2Settings2 {
    static constexpr IID Iid{
        0xfdb5ab74, 0xaf33, 0x4854, {0x84, 0xf0, 0x0a, 0x63, 0x1d, 0xeb, 0x5e, 0xba}};
    virtual HRESULT STDMETHODCALLTYPE get_AreBrowserAcceleratorKeysEnabled(BOOL* enabled) = 0;
    // Covers browser shortcuts such as F5 and Ctrl+F. Text editing keys such as Ctrl+C keep
    // working when it is off.
    virtual HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL enabled) = 0;
};

// 5b495469-e119-438a-9b18-7604f25f2e49; slots 3 to 8 of its 7 methods.
struct ICoreWebView2NavigationStartingEventArgs : public IUnknown {
    static constexpr IID Iid{
        0x5b495469, 0xe119, 0x438a, {0x9b, 0x18, 0x76, 0x04, 0xf2, 0x5f, 0x2e, 0x49}};
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL* isUserInitiated) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL* isRedirected) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_RequestHeaders(IUnknown** requestHeaders) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* cancel) = 0;
    // TRUE stops the navigation before it leaves the current page. It has to be set before Invoke
    // returns, since the engine reads it then.
    virtual HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) = 0;
};

// 30d68b7d-20d9-4752-a9ca-ec8448fbb5c1; slot 3 of its 3 methods.
struct ICoreWebView2NavigationCompletedEventArgs : public IUnknown {
    static constexpr IID Iid{
        0x30d68b7d, 0x20d9, 0x4752, {0xa9, 0xca, 0xec, 0x84, 0x48, 0xfb, 0xb5, 0xc1}};
    // Tells that a navigation failed but not why; the cause is in a later slot, which would have
    // to be declared in its published place.
    virtual HRESULT STDMETHODCALLTYPE get_IsSuccess(BOOL* isSuccess) = 0;
};

// 34acb11c-fc37-4418-9132-f9c21d1eafb9; slots 3 to 6 of its methods.
struct ICoreWebView2NewWindowRequestedEventArgs : public IUnknown {
    static constexpr IID Iid{
        0x34acb11c, 0xfc37, 0x4418, {0x91, 0x32, 0xf9, 0xc2, 0x1d, 0x1e, 0xaf, 0xb9}};
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2* newWindow) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2** newWindow) = 0;
    // TRUE without a put_NewWindow means that no window opens. Left FALSE, the engine opens a
    // popup window of its own.
    virtual HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) = 0;
};

// 0f99a40c-e962-4207-9e92-e3d542eff849; all 3 of its methods, slots 3 to 5.
struct ICoreWebView2WebMessageReceivedEventArgs : public IUnknown {
    static constexpr IID Iid{
        0x0f99a40c, 0xe962, 0x4207, {0x9e, 0x92, 0xe3, 0xd5, 0x42, 0xef, 0xf8, 0x49}};
    virtual HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) = 0;
    // Works for every message, as JSON text: a posted string abc comes back with its quotes,
    // "abc".
    virtual HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* webMessageAsJson) = 0;
    // Gives the string without JSON quoting, but fails when the page posted something else, such
    // as an object. The result must be checked before the string is used.
    virtual HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* webMessageAsString) = 0;
};

// e86cac0e-5523-465c-b536-8fb9fc8c8c60; slot 3 of its 6 methods. Reached through
// get_Headers, never asked for by its id.
struct ICoreWebView2HttpRequestHeaders : public IUnknown {
    // Check the HRESULT before reading value, since the request may not carry the header asked
    // for.
    virtual HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) = 0;
};

// 97055cd4-512c-4264-8b5f-e3f446cea6a5; all 7 methods, slots 3 to 9.
struct ICoreWebView2WebResourceRequest : public IUnknown {
    static constexpr IID Iid{
        0x97055cd4, 0x512c, 0x4264, {0x8b, 0x5f, 0xe3, 0xf4, 0x46, 0xce, 0xa6, 0xa5}};
    virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR method) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Content(IStream** content) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Content(IStream* content) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) = 0;
};

// c10e7f7b-b585-46f0-a623-8befbf3e4ee0; its one method, slot 3. Reached through GetDeferral,
// never asked for by its id.
struct ICoreWebView2Deferral : public IUnknown {
    // Releasing the deferral is no substitute for this call. Until it is made the engine holds the
    // request open, so every path that took a deferral must reach it, failures included.
    virtual HRESULT STDMETHODCALLTYPE Complete() = 0;
};

// 453e667f-12c7-49d4-be6d-ddbe7956f57a; slots 3 to 6 of its 5 methods.
struct ICoreWebView2WebResourceRequestedEventArgs : public IUnknown {
    static constexpr IID Iid{
        0x453e667f, 0x12c7, 0x49d4, {0xbe, 0x6d, 0xdd, 0xbe, 0x79, 0x56, 0xf5, 0x7a}};
    virtual HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse** response) = 0;
    // The response comes from the environment's CreateWebResourceResponse. If none is put, the
    // engine goes on and fetches the address itself.
    virtual HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) = 0;
    // Must be called inside Invoke to answer after it returns. The order is then GetDeferral, keep
    // a reference to the args, later put_Response, and last Complete; a response put after
    // Complete comes too late.
    virtual HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral** deferral) = 0;
};

// 8155a9a4-1474-4a86-8cae-151b0fa6b8ca; its one method, slot 3.
struct ICoreWebView2ProcessFailedEventArgs : public IUnknown {
    static constexpr IID Iid{
        0x8155a9a4, 0x1474, 0x4a86, {0x8c, 0xae, 0x15, 0x1b, 0x0f, 0xa6, 0xb8, 0xca}};
    virtual HRESULT STDMETHODCALLTYPE
    get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) = 0;
};

// 2fde08a8-1e9a-4766-8c05-95a9ceb9d1c5; the player implements it, all 8 methods, slots 3 to 10.
struct ICoreWebView2EnvironmentOptions : public IUnknown {
    // Here the direction is reversed: the engine calls the player's object, so each slot needs a
    // working body. Strings handed out must come from CoTaskMemAlloc, because the engine frees
    // them with CoTaskMemFree. QueryInterface has to refuse ids the object does not implement, as
    // the engine may probe for newer option interfaces.
    static constexpr IID Iid{
        0x2fde08a8, 0x1e9a, 0x4766, {0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5}};
    virtual HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) = 0;
};

// The completion handlers and event handlers the player implements: IUnknown and Invoke, slot 3.

// 4e8a3389-c9d8-4bd2-b6b5-124fee6cc14d
struct ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler : public IUnknown {
    // The implementing object's QueryInterface has to know this id as well as IUnknown's. Invoke
    // must look at errorCode before createdEnvironment, and take a reference if the environment is
    // to outlive the call.
    static constexpr IID Iid{
        0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode,
                                             ICoreWebView2Environment* createdEnvironment) = 0;
};

// 6c4819f3-c9b7-4260-8127-c9f5bde7f68c
struct ICoreWebView2CreateCoreWebView2ControllerCompletedHandler : public IUnknown {
    // The controller needs a reference taken inside Invoke; otherwise the last one can go when
    // Invoke returns, and the view with it.
    static constexpr IID Iid{
        0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
    virtual HRESULT STDMETHODCALLTYPE Invoke(HRESULT errorCode,
                                             ICoreWebView2Controller* createdController) = 0;
};

// 9adbe429-f36d-432b-9ddc-f8881fbd76e3
struct ICoreWebView2NavigationStartingEventHandler : public IUnknown {
    static constexpr IID Iid{
        0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
    // Event handlers run on the thread that created the view, from its message loop. A long wait
    // inside Invoke therefore holds up the other WebView2 callbacks too.
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2NavigationStartingEventArgs* args) = 0;
};

// d33a35bf-1c49-4f98-93ab-006e0533fe1c
struct ICoreWebView2NavigationCompletedEventHandler : public IUnknown {
    static constexpr IID Iid{
        0xd33a35bf, 0x1c49, 0x4f98, {0x93, 0xab, 0x00, 0x6e, 0x05, 0x33, 0xfe, 0x1c}};
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2NavigationCompletedEventArgs* args) = 0;
};

// d4c185fe-c81c-4989-97af-2d3fa7ab5651
struct ICoreWebView2NewWindowRequestedEventHandler : public IUnknown {
    static constexpr IID Iid{
        0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}};
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2NewWindowRequestedEventArgs* args) = 0;
};

// 57213f19-00e6-49fa-8e07-898ea01ecbd2
struct ICoreWebView2WebMessageReceivedEventHandler : public IUnknown {
    static constexpr IID Iid{
        0x57213f19, 0x00e6, 0x49fa, {0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2}};
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2WebMessageReceivedEventArgs* args) = 0;
};

// ab00b74c-15f1-4646-80e8-e76341d25d71
struct ICoreWebView2WebResourceRequestedEventHandler : public IUnknown {
    static constexpr IID Iid{
        0xab00b74c, 0x15f1, 0x4646, {0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71}};
    // The request waits for this call, so slow work belongs behind a deferral. When Invoke returns
    // without one, whatever response args holds by then is final.
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2WebResourceRequestedEventArgs* args) = 0;
};

// 79e0aea4-990b-42d9-aa1d-0fcc2e5bc7f1
struct ICoreWebView2ProcessFailedEventHandler : public IUnknown {
    static constexpr IID Iid{
        0x79e0aea4, 0x990b, 0x42d9, {0xaa, 0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1}};
    virtual HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2* sender,
                                             ICoreWebView2ProcessFailedEventArgs* args) = 0;
};

// The runtime DLL's export that the published loader calls: __stdcall; true, the installed
// (Evergreen) runtime kind 0, the user-data folder, the options and the completion handler.
using CreateWebViewEnvironmentWithOptionsInternalFunction = HRESULT(STDMETHODCALLTYPE*)(
    bool alwaysTrue, int runtimeType, PCWSTR userDataFolder,
    ICoreWebView2EnvironmentOptions* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);
