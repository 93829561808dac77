// A stand-in for the Shockwave Flash ActiveX control, registered under its class id in a
// throw-away Wine prefix. It plays nothing: it records every call the player makes, and what
// happens to its window, one line each, in the file named by FAKE_FLASH_LOG. Like the control, it
// raises the FSCommand event for each fscommand of a movie's first frame, a moment after the
// movie is set; it reads uncompressed (FWS) movies only.
#include <ocidl.h>
#include <ole2.h>
#include <olectl.h>
#include <windows.h>

#include <cwchar>
#include <string>
#include <utility>
#include <vector>

namespace {

// Counts the live FakeFlash objects: the constructor adds one and the destructor takes it away.
// DllCanUnloadNow answers S_FALSE while it is above zero, so COM does not unload the code under a
// living control.
LONG objectsAlive = 0;
// Set by DllMain when the library is attached, before the window class is registered with it.
// ActivateInPlace needs the same handle to find that class again.
HINSTANCE module = nullptr;
constexpr wchar_t WindowClass[] = L"FakeFlashWindow";
// Invoke treats a put to this id apart from the others: a string put here also has the named file
// read for its commands.
constexpr DISPID MovieId = 102;
// DShockwaveFlashEvents and its FSCommand(command, args).
constexpr IID EventsId = {
    0xD27CDB6D, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
constexpr DISPID FsCommandId = 150;
// The first frame plays a moment after the movie is set, as the real control's does.
constexpr UINT_PTR FirstFrameTimer = 1;
// Counted from the put of Movie. SetTimer with the same window and timer id replaces the running
// timer, so a second movie with commands set within this time starts the wait afresh.
constexpr UINT FirstFrameDelayMs = 300;

// Measures first, then converts. With a length of -1 the terminating zero is converted too and has
// to be dropped again: L"Loop" measures 5 bytes and 4 are returned. With a given length no zero is
// counted, so nothing is dropped. A null pointer gives an empty string.
std::string Utf8(const wchar_t* text, int length = -1) {
    if (text == nullptr) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, narrow.data(), size, nullptr, nullptr);
    if (length == -1 && !narrow.empty()) narrow.pop_back();
    return narrow;
}

// Opens, appends and closes for each line, so every line is in the file by the time the call
// returns, even if the process dies right after. Without FAKE_FLASH_LOG, or when the file cannot
// be opened, the line is silently lost and the control behaves as before.
void Log(const std::string& line) {
    wchar_t path[1024];
    if (GetEnvironmentVariableW(L"FAKE_FLASH_LOG", path, 1024) == 0) return;
    // FILE_APPEND_DATA without general write access puts each write at the current end of the
    // file, so the line never overwrites earlier ones. The sharing flags let a test read the log
    // while the control is still in use.
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

// FAKE_FLASH_FAIL names the one operation that fails, so that the tests can see a failure
// reach the user.
bool Fails(const wchar_t* operation) {
    wchar_t failing[64];
    // For a value that does not fit, the call returns the size it would need, 64 or more, and
    // leaves the buffer unusable. The check below therefore takes lengths 1 to 63 only. The
    // comparison ignores case, so "stop" fails Stop too.
    const DWORD length = GetEnvironmentVariableW(L"FAKE_FLASH_FAIL", failing, 64);
    return length > 0 && length < 64 && _wcsicmp(failing, operation) == 0;
}

// FAKE_FLASH_UNKNOWN lists, separated by commas, the names this control does not have, as an
// older control might not.
bool Unknown(const wchar_t* name) {
    wchar_t list[1024];
    // A list of 1024 characters or more does not fit the buffer and counts as no list at all, so
    // that every name stays known.
    const DWORD length = GetEnvironmentVariableW(L"FAKE_FLASH_UNKNOWN", list, 1024);
    if (length == 0 || length >= 1024) return false;
    // Commas around both the list and the name make only whole names match: "Menu,Scale" becomes
    // ",Menu,Scale,", which holds ",Scale," but not ",Scal,". Case counts here, and a space after
    // a comma would become part of the name.
    const std::wstring names = L"," + std::wstring(list, length) + L",";
    return names.find(L"," + std::wstring(name) + L",") != std::wstring::npos;
}

// Prints the corner and then the size, not the second corner: left 10, top 20, right 110, bottom
// 70 gives "10,20,100x50".
std::string Rect(const RECT& rect) {
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
           std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top);
}

// One row of the table below, which is read both ways: GetIDsOfNames goes from name to id, and
// NameOf from id to name.
struct Member {
    const wchar_t* name;
    DISPID id;
};

// The names the player may use; any other name is unknown, as it would be to the real control.
constexpr Member Members[] = {
    {L"Movie", MovieId},
    {L"Stop", 0x7F},
    {L"WMode", 0x85},
    {L"Playing", 0x7D},
    {L"Loop", 0x6A},
    {L"Quality2", 0x8D},
    {L"Menu", 0x87},
    {L"AllowScriptAccess", 0xC0},
    {L"Scale", 0x89},
    {L"DeviceFont", 0x8A},
    {L"EmbedMovie", 0x8B},
    {L"SeamlessTabbing", 0xC3},
    {L"AllowNetworking", 0xC9},
    {L"AllowFullScreen", 0xCA},
    {L"SAlign", 0x86},
    {L"Base", 0x88},
    {L"FlashVars", 0xAA},
};

// Gives null for an id outside the table, which Invoke turns into DISP_E_MEMBERNOTFOUND.
// FAKE_FLASH_UNKNOWN is not consulted here: it hides a name from GetIDsOfNames, but a caller who
// uses the id directly still gets through.
const wchar_t* NameOf(DISPID id) {
    for (const Member& member : Members) {
        if (member.id == id) return member.name;
    }
    return nullptr;
}

std::string Describe(const VARIANT& value) {
    switch (value.vt) {
        case VT_BSTR:
            // SysStringLen reads the length stored with the string, so zeros inside the text are
            // kept, and a null BSTR, which stands for an empty string, is logged as "".
            return "\"" + Utf8(value.bstrVal, static_cast<int>(SysStringLen(value.bstrVal))) + "\"";
        case VT_BOOL:
            // VARIANT_TRUE is -1, not 1, so the test is against VARIANT_FALSE and any other value
            // reads as true.
            return value.boolVal == VARIANT_FALSE ? "false" : "true";
        case VT_I4:
            return std::to_string(value.lVal);
        default:
            // A type not handled above is logged by its number alone, such as "vt0" for VT_EMPTY,
            // so the log shows that a value of an unexpected type came in.
            return "vt" + std::to_string(value.vt);
    }
}

// Converts by explicit length, so no terminating zero is added to the result, and an empty string
// measures 0 and stays empty.
std::wstring Wide(const std::string& utf8) {
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

// Reads the whole file in pieces of up to 64 KiB. A file that cannot be opened gives an empty
// vector, the same as an empty file, and FirstFrameCommands then logs that it read no movie.
std::vector<unsigned char> ReadFile(const wchar_t* path) {
    std::vector<unsigned char> bytes;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    unsigned char buffer[65536];
    DWORD read = 0;
    // The :: is needed: inside this namespace the plain name finds the function being defined,
    // which hides the Windows one.
    while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
        bytes.insert(bytes.end(), buffer, buffer + read);
    }
    CloseHandle(file);
    return bytes;
}

using Command = std::pair<std::string, std::string>;

// A zero-terminated string of the actions at `at`, moving past it; false if it runs off the end.
bool TakeString(const std::vector<unsigned char>& bytes, std::size_t& at, std::size_t end,
                std::string& text) {
    // Cleared first because the caller's string may hold older text. When no zero is found before
    // the end, the text read so far stays in it, and only the false result tells that it is
    // incomplete.
    text.clear();
    for (; at < end; ++at) {
        if (bytes[at] == 0) {
            ++at;
            return true;
        }
        text += static_cast<char>(bytes[at]);
    }
    return false;
}

// The getURL("FSCommand:...", args) actions of one DoAction tag.
void CommandsOfActions(const std::vector<unsigned char>& bytes, std::size_t at, std::size_t end,
                       std::vector<Command>& commands) {
    // Walks the action records one by one. A zero byte ends the list, as does the end of the tag.
    while (at < end && bytes[at] != 0) {
        const unsigned char code = bytes[at++];
        // An action code below 0x80 stands alone, with no length or data after it, so the next
        // byte is already the next code.
        if (code < 0x80) continue;
        // Since `at` never passes `end`, the subtraction cannot wrap, which an addition to a large
        // length could. A record cut short ends the walk, and the commands found before it are
        // kept.
        if (end - at < 2) return;
        // The length is stored low byte first: the bytes 0x0F 0x00 mean 15 bytes of data, as for
        // "FSCommand:quit" with its zero.
        const std::size_t length = bytes[at] | bytes[at + 1] << 8;
        at += 2;
        if (end - at < length) return;
        // The strings are read with a position of their own, so that `at` can move on by the
        // record's stated length, however much of it the strings took up.
        std::size_t field = at;
        std::string url;
        std::string target;
        // 0x83 is the getURL action, whose data are the address and then the target, each ended by
        // a zero. The size check comes before the comparison, which reads ten characters whatever
        // the length. "fscommand:quit" with the target "now" becomes the command "quit" with the
        // argument "now".
        if (code == 0x83 && TakeString(bytes, field, at + length, url) &&
            TakeString(bytes, field, at + length, target) && url.size() >= 10 &&
            CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, url.data(), 10, "FSCommand:", 10) ==
                CSTR_EQUAL) {
            commands.emplace_back(url.substr(10), target);
        }
        at += length;
    }
}

// The FSCommands of an FWS movie's first frame, in their order.
std::vector<Command> FirstFrameCommands(const std::vector<unsigned char>& bytes) {
    std::vector<Command> commands;
    // The ninth byte is needed too: the header's fixed part takes eight, and the next one begins
    // the frame rectangle and tells its size.
    if (bytes.size() < 9 || bytes[0] != 'F' || bytes[1] != 'W' || bytes[2] != 'S') {
        Log("movie not read for commands");
        return commands;
    }
    // The rectangle is packed in bits: five that give a width, then four numbers of that width. A
    // first byte of 0x78 gives 0x78 >> 3 = 15, hence 5 + 4 * 15 = 65 bits.
    const std::size_t rectBits = 5 + 4 * (bytes[8] >> 3);
    // The rectangle is padded to whole bytes, and the frame rate and frame count, two bytes each,
    // follow it. For 65 bits that is 8 + 9 + 4 = 21, where the first tag starts.
    std::size_t at = 8 + (rectBits + 7) / 8 + 4;
    while (at + 2 <= bytes.size()) {
        // A tag's code is in the upper ten bits and its length in the lower six: the bytes 0x05
        // 0x03 make 0x0305, which is code 12 with 5 bytes of data.
        const unsigned header = bytes[at] | bytes[at + 1] << 8;
        at += 2;
        const unsigned code = header >> 6;
        std::size_t length = header & 0x3F;
        // All six length bits set mean that the true length follows in four bytes of its own.
        if (length == 0x3F) {
            if (bytes.size() - at < 4) break;
            // The top byte is widened before it is shifted, because a value of 0x80 or more would
            // not fit a signed int at that place.
            length = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                     static_cast<std::size_t>(bytes[at + 3]) << 24;
            at += 4;
        }
        // ShowFrame closes the first frame, so stopping there leaves out the commands of later
        // frames. A tag that claims more bytes than are left stops the walk as well, which keeps
        // the calls below within the data.
        if (code == 0 || code == 1 || bytes.size() - at < length) break;  // End, ShowFrame
        if (code == 12) CommandsOfActions(bytes, at, at + length, commands);
        at += length;
    }
    return commands;
}

// Declared ahead because the window procedure needs it, while its body needs the whole FakeFlash
// class, which comes later.
void RaiseFirstFrameCommands(HWND window);

LRESULT CALLBACK FakeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            // A window timer repeats until it is killed. It is killed before the commands are
            // raised, because the player's handler may run a message loop of its own, in which the
            // timer could fire again.
            if (wParam == FirstFrameTimer) {
                KillTimer(window, FirstFrameTimer);
                RaiseFirstFrameCommands(window);
                return 0;
            }
            break;
        case WM_SHOWWINDOW:
            // Only logged; the break passes the message on to DefWindowProcW.
            Log(wParam ? "window shown" : "window hidden");
            break;
        case WM_SETFOCUS:
            Log("focus");
            return 0;
        case WM_LBUTTONDBLCLK:
            Log("double-click");
            return 0;
        case WM_KEYDOWN:
            Log("key down " + std::to_string(wParam));
            return 0;
        // Claims the background as erased, since WM_PAINT fills the whole client area anyway.
        case WM_ERASEBKGND:
            return 1;
        // BeginPaint marks the area as painted. Without it Windows would go on sending WM_PAINT
        // for the same area.
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
            RECT client;
            GetClientRect(window, &client);
            FillRect(dc, &client, blue);
            DeleteObject(blue);
            EndPaint(window, &paint);
            return 0;
        }
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// EventPoint holds a reference to the control, while the control holds an EventPoint as a member.
// The methods that call into the control are therefore defined after both classes.
class FakeFlash;

// The control's one connection point, for its event interface. It lives and dies with the
// control, whose references it counts.
class EventPoint final : public IConnectionPoint {
public:
    explicit EventPoint(FakeFlash& control) : control_(control) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP GetConnectionInterface(IID* iid) override {
        *iid = EventsId;
        return S_OK;
    }
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** container) override;
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override {
        // One sink at a time: sink_ is the whole list of connections, and a second caller is
        // turned away until Unadvise frees it.
        if (sink_ != nullptr) return CONNECT_E_ADVISELIMIT;
        // Asks the sink for the event interface itself, not merely for IDispatch. The reference
        // this call adds is the one sink_ keeps; Unadvise or Drop gives it back.
        if (FAILED(sink->QueryInterface(EventsId, reinterpret_cast<void**>(&sink_)))) {
            sink_ = nullptr;
            Log("Advise refused: the sink is not for the events");
            return CONNECT_E_CANNOTCONNECT;
        }
        *cookie = 1;
        Log("Advise");
        return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD cookie) override {
        // Advise hands out 1 as its only cookie, so any other value, or a second Unadvise, finds
        // no connection.
        if (cookie != 1 || sink_ == nullptr) return CONNECT_E_NOCONNECTION;
        Log("Unadvise");
        sink_->Release();
        sink_ = nullptr;
        return S_OK;
    }
    STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

    // FSCommand(command, args), its arguments last first as DISPPARAMS holds them.
    void Raise(const Command& command) {
        // Logged before the sink is looked at, so the log shows the movie's commands even when
        // nobody listens for them.
        Log("raise FSCommand \"" + command.first + "\" \"" + command.second + "\"");
        if (sink_ == nullptr) return;
        // The handler may call Unadvise while the event runs, which releases sink_ and clears it.
        // The local pointer with its own reference keeps the sink alive until the call has
        // returned.
        IDispatch* sink = sink_;
        sink->AddRef();
        VARIANT arguments[2];
        for (VARIANT& argument : arguments) {
            VariantInit(&argument);
            argument.vt = VT_BSTR;
        }
        const std::wstring args = Wide(command.second);
        const std::wstring name = Wide(command.first);
        // Reversed order: for FSCommand("quit", "now") element 0 holds "now" and element 1 holds
        // "quit".
        arguments[0].bstrVal = SysAllocStringLen(args.data(), static_cast<UINT>(args.size()));
        arguments[1].bstrVal = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
        DISPPARAMS parameters{arguments, nullptr, 2, 0};
        const HRESULT result =
            sink->Invoke(FsCommandId, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters,
                         nullptr, nullptr, nullptr);
        if (FAILED(result)) Log("FSCommand failed");
        // Frees the two strings. They stay the caller's property during Invoke, so a sink that
        // wants to keep one has to copy it.
        for (VARIANT& argument : arguments) VariantClear(&argument);
        sink->Release();
    }

    // The control's destructor calls this. The log line appears only if the player let the control
    // go without Unadvise, so a test can detect it.
    void Drop() {
        if (sink_ != nullptr) {
            Log("still advised when released");
            sink_->Release();
            sink_ = nullptr;
        }
    }

private:
    FakeFlash& control_;
    IDispatch* sink_ = nullptr;
};

class FakeFlash final : public IOleObject,
                        public IOleInPlaceObject,
                        public IDispatch,
                        public IPersistStreamInit,
                        public IConnectionPointContainer {
public:
    FakeFlash() {
        InterlockedIncrement(&objectsAlive);
        Log("created");
    }

    // Each interface is a separate base with its own address inside the object, so the pointer
    // must be cast to the very base that was asked for. IUnknown is answered through IOleObject
    // each time, because COM compares that pointer to tell whether two interfaces belong to one
    // object.
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IOleObject) {
            *object = static_cast<IOleObject*>(this);
        } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject) {
            *object = static_cast<IOleInPlaceObject*>(this);
        } else if (iid == IID_IDispatch) {
            *object = static_cast<IDispatch*>(this);
        } else if (iid == IID_IPersistStreamInit) {
            *object = static_cast<IPersistStreamInit*>(this);
        } else if (iid == IID_IConnectionPointContainer) {
            *object = static_cast<IConnectionPointContainer*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&references_); }
    STDMETHODIMP_(ULONG) Release() override {
        // The count is kept in a local because the object, with its references_, is gone once it
        // has deleted itself.
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) {
            Log("released");
            delete this;
        }
        return left;
    }

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) override {
        Log(site ? "SetClientSite" : "SetClientSite none");
        // The control holds one reference on its site, until another site, or none, is set or the
        // control is destroyed.
        if (site_ != nullptr) site_->Release();
        site_ = site;
        if (site_ != nullptr) {
            site_->AddRef();
            // The site is asked here, as soon as it is known, so the log shows what it answers at
            // this early point of the set-up.
            LogAmbientUserMode();
        }
        return S_OK;
    }
    STDMETHODIMP GetClientSite(IOleClientSite** site) override {
        *site = site_;
        // The caller gets a reference of its own. With no site set the pointer is null and the
        // call still succeeds.
        if (site_ != nullptr) site_->AddRef();
        return S_OK;
    }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD) override {
        Log("Close");
        // Takes the window away but leaves the in-place site, which InPlaceDeactivate or the
        // destructor releases.
        DestroyOwnWindow();
        return S_OK;
    }
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent,
                        LPCRECT area) override {
        Log("DoVerb " + std::to_string(verb));
        // In-place activation is the only verb acted on, and it needs a site. Anything else is
        // logged and refused.
        if (verb != OLEIVERB_INPLACEACTIVATE || site == nullptr) return E_NOTIMPL;
        return ActivateInPlace(site, parent, area);
    }
    STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID*) override { return E_NOTIMPL; }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SetExtent(DWORD, SIZEL* extent) override {
        Log("SetExtent " + std::to_string(extent->cx) + "x" + std::to_string(extent->cy));
        return S_OK;
    }
    STDMETHODIMP GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    STDMETHODIMP Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD* status) override {
        *status = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE;
        return S_OK;
    }
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleWindow and IOleInPlaceObject
    STDMETHODIMP GetWindow(HWND* window) override {
        // There is a window only between a successful activation and Close or InPlaceDeactivate.
        if (window_ == nullptr) return E_FAIL;
        *window = window_;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() override {
        // A host must deactivate the control before it destroys the window the control lives in.
        Log(window_ != nullptr && !IsWindow(window_) ? "InPlaceDeactivate without its window"
                                                     : "InPlaceDeactivate");
        DestroyOwnWindow();
        // The site is told only once: clearing the pointer makes a second call do no more than
        // log. It also lets a later DoVerb activate again, as ActivateInPlace does nothing while
        // the pointer is set.
        if (inPlaceSite_ != nullptr) {
            inPlaceSite_->OnInPlaceDeactivate();
            inPlaceSite_->Release();
            inPlaceSite_ = nullptr;
        }
        return S_OK;
    }
    STDMETHODIMP UIDeactivate() override { return S_OK; }
    STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT) override {
        Log("SetObjectRects " + Rect(*position));
        // Before activation there is no window to move, and the rectangle is only logged;
        // ActivateInPlace asks the site for the position itself.
        if (window_ != nullptr) {
            MoveWindow(window_, position->left, position->top, position->right - position->left,
                       position->bottom - position->top, TRUE);
        }
        return S_OK;
    }
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

    // IDispatch
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        // One name per call: further names would be those of arguments, which this table does not
        // have.
        if (count != 1) return E_INVALIDARG;
        for (const Member& member : Members) {
            // The caller's spelling may differ in case, but Unknown is given the table's spelling.
            // FAKE_FLASH_UNKNOWN must therefore write "WMode", even if the player asks for
            // "wmode".
            if (_wcsicmp(member.name, names[0]) == 0 && !Unknown(member.name)) {
                ids[0] = member.id;
                return S_OK;
            }
        }
        Log("unknown name " + Utf8(names[0]));
        ids[0] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    // Two kinds of call succeed: a property put with exactly one value, and Stop without
    // arguments. A put value is logged but not stored, and reading a property ends as a bad call.
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT*,
                        EXCEPINFO*, UINT*) override {
        const wchar_t* name = NameOf(id);
        if (name == nullptr) return DISP_E_MEMBERNOTFOUND;
        // In a property put the value is passed as a named argument with the id
        // DISPID_PROPERTYPUT, so both counts must be 1.
        if ((flags & DISPATCH_PROPERTYPUT) != 0 && parameters->cArgs == 1 &&
            parameters->cNamedArgs == 1 && parameters->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT) {
            Log("put " + Utf8(name) + (id == MovieId ? "#102" : "") + " = " +
                Describe(parameters->rgvarg[0]));
            // Only a string can name a movie. A put of another type is logged like any other and
            // starts nothing.
            if (id == MovieId && parameters->rgvarg[0].vt == VT_BSTR) {
                PlayFirstFrame(parameters->rgvarg[0].bstrVal);
            }
            return S_OK;
        }
        if ((flags & DISPATCH_METHOD) != 0 && id == 0x7F && parameters->cArgs == 0) {
            // With FAKE_FLASH_FAIL set to Stop the call is logged as failed and returns E_FAIL, so
            // the player has a failing call to deal with.
            if (Fails(L"Stop")) {
                Log("Stop failed");
                return E_FAIL;
            }
            Log("Stop");
            return S_OK;
        }
        Log("bad call to " + Utf8(name));
        return DISP_E_BADPARAMCOUNT;
    }

    // IPersistStreamInit
    STDMETHODIMP GetClassID(CLSID*) override { return E_NOTIMPL; }
    STDMETHODIMP IsDirty() override { return S_FALSE; }
    STDMETHODIMP Load(IStream*) override { return E_NOTIMPL; }
    STDMETHODIMP Save(IStream*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP InitNew() override {
        Log("InitNew");
        return S_OK;
    }

    // IConnectionPointContainer
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
        if (iid != EventsId) {
            *point = nullptr;
            return CONNECT_E_NOCONNECTION;
        }
        *point = &events_;
        // This counts on the control, so whoever holds the connection point keeps the whole
        // control alive.
        events_.AddRef();
        return S_OK;
    }

    void RaiseCommands() {
        // The list is taken out before the first event is raised. A handler may set another movie,
        // which assigns pending_ anew, and the loop must not run over a vector that is being
        // replaced. The caller has to hold a reference on the control meanwhile.
        for (const Command& command : std::exchange(pending_, {})) events_.Raise(command);
    }

private:
    // Private, so the control can end only through Release.
    ~FakeFlash() {
        events_.Drop();
        DestroyOwnWindow();
        if (inPlaceSite_ != nullptr) inPlaceSite_->Release();
        if (site_ != nullptr) site_->Release();
        InterlockedDecrement(&objectsAlive);
    }

    // Logs one of three outcomes: the value, "ambient UserMode none" when the site does not answer
    // for the property, or "ambient none" when it has no IDispatch at all.
    void LogAmbientUserMode() {
        IDispatch* ambient = nullptr;
        if (FAILED(site_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&ambient)))) {
            Log("ambient none");
            return;
        }
        VARIANT value;
        VariantInit(&value);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        const HRESULT result =
            ambient->Invoke(DISPID_AMBIENT_USERMODE, IID_NULL, 0, DISPATCH_PROPERTYGET, &none,
                            &value, nullptr, nullptr);
        Log(SUCCEEDED(result) ? "ambient UserMode = " + Describe(value) : "ambient UserMode none");
        ambient->Release();
    }

    HRESULT ActivateInPlace(IOleClientSite* site, HWND parent, LPCRECT area) {
        // An active control stays as it is: a repeated verb succeeds without a second window.
        if (inPlaceSite_ != nullptr) return S_OK;
        HRESULT result =
            site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlaceSite_));
        if (FAILED(result)) return result;
        // Compared with S_OK because the site says no with S_FALSE, which FAILED would take for
        // success.
        if (inPlaceSite_->CanInPlaceActivate() != S_OK) return E_FAIL;
        inPlaceSite_->OnInPlaceActivate();

        HWND siteWindow = nullptr;
        inPlaceSite_->GetWindow(&siteWindow);
        IOleInPlaceFrame* frame = nullptr;
        IOleInPlaceUIWindow* document = nullptr;
        RECT position{};
        RECT clip{};
        OLEINPLACEFRAMEINFO frameInfo{};
        // The structure's size has to be filled in before the call, as the site may check it.
        frameInfo.cb = sizeof frameInfo;
        result = inPlaceSite_->GetWindowContext(&frame, &document, &position, &clip, &frameInfo);
        // The control uses neither the frame nor the document window, so it gives back their
        // references at once, before the result is checked, and on both paths.
        if (frame != nullptr) frame->Release();
        if (document != nullptr) document->Release();
        if (FAILED(result)) return result;

        // The window is placed by what the site reports. The parent and area passed with the verb
        // are only compared or logged, so a test can see whether the two agree.
        Log("in-place " + std::string(siteWindow == parent ? "in the given parent" : "elsewhere") +
            " at " + Rect(position) + (area ? " verb area " + Rect(*area) : ""));
        window_ =
            CreateWindowExW(0, WindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                            position.left, position.top, position.right - position.left,
                            position.bottom - position.top, siteWindow, nullptr, module, nullptr);
        if (window_ == nullptr) return E_FAIL;
        // Lets the window procedure's timer find the control again. It holds no reference;
        // DestroyOwnWindow removes the window before the control goes.
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        return S_OK;
    }

    // A new movie replaces what the last one had still to say.
    void PlayFirstFrame(const wchar_t* movie) {
        pending_ = FirstFrameCommands(ReadFile(movie));
        // The timer belongs to the window, so the control must be active before Movie is set for
        // its commands to be raised. A movie without commands needs no timer.
        if (!pending_.empty() && window_ != nullptr) {
            SetTimer(window_, FirstFrameTimer, FirstFrameDelayMs, nullptr);
        }
    }

    void DestroyOwnWindow() {
        // A host may have destroyed the parent window first, and this one with it, so the handle
        // is checked before use.
        if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
        window_ = nullptr;
    }

    // Starts at 1, the reference of whoever creates the object; CreateInstance gives it back.
    LONG references_ = 1;
    IOleClientSite* site_ = nullptr;
    // Set from activation until InPlaceDeactivate, and holds one reference.
    IOleInPlaceSite* inPlaceSite_ = nullptr;
    HWND window_ = nullptr;
    EventPoint events_{*this};
    // The commands read from the movie that wait for the timer.
    std::vector<Command> pending_;
};

STDMETHODIMP EventPoint::QueryInterface(REFIID iid, void** object) {
    // The connection point answers for itself alone and not for the control's interfaces, although
    // both share one reference count.
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) EventPoint::AddRef() {
    return control_.AddRef();
}

STDMETHODIMP_(ULONG) EventPoint::Release() {
    return control_.Release();
}

STDMETHODIMP EventPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
    *container = &control_;
    control_.AddRef();
    return S_OK;
}

void RaiseFirstFrameCommands(HWND window) {
    auto* control = reinterpret_cast<FakeFlash*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (control == nullptr) return;
    // A handler may release the player's last reference to the control during an event. This extra
    // one delays the deletion until RaiseCommands has finished.
    control->AddRef();
    control->RaiseCommands();
    control->Release();
}

// A single static object that is never deleted. AddRef and Release therefore count nothing and
// return fixed values, and QueryInterface takes no reference.
class Factory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        auto* flash = new FakeFlash();
        const HRESULT result = flash->QueryInterface(iid, object);
        // The new control starts with one reference and QueryInterface adds the caller's. Dropping
        // the first leaves the caller as sole owner or, if the interface was refused, deletes the
        // control at once.
        flash->Release();
        return result;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

Factory factory;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        module = instance;
        WNDCLASSEXW type{};
        type.cbSize = sizeof type;
        // Without this style Windows sends a double-click as two ordinary button presses, and
        // "double-click" would never be logged.
        type.style = CS_DBLCLKS;
        type.lpfnWndProc = &FakeWindowProc;
        type.hInstance = instance;
        type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        type.lpszClassName = WindowClass;
        RegisterClassExW(&type);
    }
    return TRUE;
}

// The class id is not looked at: whichever class is asked for, this factory answers.
extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID, REFIID iid, void** object) {
    return factory.QueryInterface(iid, object);
}

extern "C" HRESULT WINAPI DllCanUnloadNow() {
    return objectsAlive == 0 ? S_OK : S_FALSE;
}
