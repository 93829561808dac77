#include "flash/activex/activex_control.hpp"

#include <ocidl.h>
#include <oleauto.h>

#include <utility>

#include "flash/activex/hresult_error.hpp"
#include "flash/flash_control_settings.hpp"
#include "movie/failure.hpp"
#include "movie/wide_text_win32.hpp"

namespace vorlenta {
namespace {

// {D27CDB6E-AE6D-11CF-96B8-444553540000}
constexpr CLSID ShockwaveFlashClassId = {
    0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// The control's fixed dispatch id of Movie, for a control that does not give it by name.
constexpr DISPID MovieDispatchId = 102;

// The design extent of the control, 640 x 480 pixels.
constexpr SIZEL DesignExtentHimetric = {16933, 12700};

bool MeansNotInstalled(HRESULT result) {
    return result == REGDB_E_CLASSNOTREG || result == CO_E_DLLNOTFOUND ||
           result == CO_E_ERRORINDLL || result == HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) ||
           result == HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT);
}

std::string Narrow(const wchar_t* text) {
    std::string narrow;
    for (; *text != L'\0'; ++text) narrow += static_cast<char>(*text);
    return narrow;
}

// Owns a BSTR for the length of one call.
class BString {
public:
    explicit BString(const std::wstring& text)
        : value_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {
        if (value_ == nullptr) throw HResultError("allocating a string", E_OUTOFMEMORY);
    }
    ~BString() { SysFreeString(value_); }
    BString(const BString&) = delete;
    BString& operator=(const BString&) = delete;
    BSTR Get() const { return value_; }

private:
    BSTR value_;
};

}  // namespace

// An in-process control must match the player's architecture, so the message names that one.
ControlNotInstalledError::ControlNotInstalledError()
    : Failure(sizeof(void*) == 8
                  ? "This movie needs the Shockwave Flash ActiveX control (64-bit Flash "
                    "Player), which is not installed on this computer."
                  : "This movie needs the Shockwave Flash ActiveX control (32-bit Flash "
                    "Player), which is not installed on this computer.") {}

ActiveXControl::ActiveXControl(HWND parent, const RECT& bounds) {
    site_.Attach(new OleSite(parent, bounds));
    try {
        const HRESULT created = CoCreateInstance(ShockwaveFlashClassId, nullptr,
                                                 CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&object_));
        if (MeansNotInstalled(created)) throw ControlNotInstalledError();
        ThrowIfFailed(created, "being created");
        ThrowIfFailed(object_.As(&dispatch_), "being asked for IDispatch");

        // The control asks its site for ambient properties while it initialises, so the site
        // comes first.
        ThrowIfFailed(object_->SetClientSite(site_.Get()), "being given its client site");
        Microsoft::WRL::ComPtr<IPersistStreamInit> persist;
        if (SUCCEEDED(object_.As(&persist))) ThrowIfFailed(persist->InitNew(), "initialising");
        SIZEL extent = DesignExtentHimetric;
        ThrowIfFailed(object_->SetExtent(DVASPECT_CONTENT, &extent), "being given its extent");
        ApplyInitialState();
        ConnectEvents();

        RECT area = bounds;
        ThrowIfFailed(
            object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.Get(), 0, parent, &area),
            "being activated in place");
        ThrowIfFailed(object_.As(&inPlace_), "being asked for IOleInPlaceObject");
        ThrowIfFailed(inPlace_->GetWindow(&window_), "being asked for its window");
    } catch (...) {
        Close();
        throw;
    }
}

ActiveXControl::~ActiveXControl() {
    Close();
}

// The control must not call into a sink that is going, nor raise an event while it closes.
void ActiveXControl::Close() noexcept {
    if (eventsCookie_ != 0) {
        eventPoint_->Unadvise(eventsCookie_);
        eventsCookie_ = 0;
    }
    eventPoint_.Reset();
    if (events_) {
        events_->Forget();
        events_.Reset();
    }
    if (inPlace_) inPlace_->InPlaceDeactivate();
    if (object_) {
        object_->Close(OLECLOSE_NOSAVE);
        object_->SetClientSite(nullptr);
    }
    inPlace_.Reset();
    dispatch_.Reset();
    object_.Reset();
    window_ = nullptr;
    site_.Reset();
}

void ActiveXControl::SetBounds(const RECT& bounds) {
    if (site_) site_->SetBounds(bounds);
    if (inPlace_) {
        ThrowIfFailed(inPlace_->SetObjectRects(&bounds, &bounds), "being moved");
    }
}

// A control without the event interface plays all the same; its movies' FSCommands go unheard.
void ActiveXControl::ConnectEvents() {
    Microsoft::WRL::ComPtr<IConnectionPointContainer> container;
    if (FAILED(object_.As(&container))) return;
    Microsoft::WRL::ComPtr<IConnectionPoint> point;
    if (FAILED(container->FindConnectionPoint(ShockwaveFlashEvents::Iid, &point))) return;
    Microsoft::WRL::ComPtr<FsCommandSink> sink;
    sink.Attach(new FsCommandSink());
    DWORD cookie = 0;
    if (FAILED(point->Advise(sink.Get(), &cookie))) return;
    events_ = std::move(sink);
    eventPoint_ = std::move(point);
    eventsCookie_ = cookie;
}

void ActiveXControl::OnMovieCommand(MovieCommandHandler handler) {
    if (events_) events_->Listen(std::move(handler));
}

// Settings the control does not have are passed over: any control that plays the movie will do.
void ActiveXControl::ApplyInitialState() {
    PutStringSetting(L"WMode", L"Window");
    PutBooleanSetting(L"Playing", true);
    PutBooleanSetting(L"Loop", true);
    PutStringSetting(L"Quality2", L"High");
    PutBooleanSetting(L"Menu", true);
    PutStringSetting(L"AllowScriptAccess", L"always");
    PutStringSetting(L"Scale", L"ShowAll");
    PutBooleanSetting(L"DeviceFont", false);
    PutBooleanSetting(L"EmbedMovie", false);
    PutBooleanSetting(L"SeamlessTabbing", true);
    PutStringSetting(L"AllowNetworking", L"all");
    PutStringSetting(L"AllowFullScreen", L"false");
}

void ActiveXControl::SetContent(PlayerFileContent content, const NativePath& contentFolder,
                                std::unique_ptr<ContentSource> /*filesBeside*/) {
    // The control reads the files itself, from the folder.
    if (!contentFolder.empty()) {
        // The control takes a folder for its base with the separator that ends it.
        NativePath base = contentFolder;
        if (!base.empty() && base.back() != L'\\') base += L'\\';
        PutStringSetting(L"Base", base);
    }
    for (const auto& [name, value] : FlashControlProperties(content.settings)) {
        PutStringSetting(WideFromUtf8(name).c_str(), WideFromUtf8(value));
    }
}

std::optional<DISPID> ActiveXControl::FindDispatchId(const wchar_t* name) const {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    const HRESULT found = dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (found == DISP_E_UNKNOWNNAME || found == DISP_E_MEMBERNOTFOUND) return std::nullopt;
    ThrowIfFailed(found, "looking up " + Narrow(name));
    return id;
}

void ActiveXControl::PutProperty(DISPID id, const wchar_t* name, VARIANT& value) {
    DISPID namedArgument = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{&value, &namedArgument, 1, 1};
    ThrowIfFailed(dispatch_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT,
                                    &parameters, nullptr, nullptr, nullptr),
                  "setting " + Narrow(name));
}

void ActiveXControl::PutString(DISPID id, const wchar_t* name, const std::wstring& value) {
    BString text(value);
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_BSTR;
    argument.bstrVal = text.Get();
    PutProperty(id, name, argument);
}

void ActiveXControl::PutStringSetting(const wchar_t* name, const std::wstring& value) {
    if (const auto id = FindDispatchId(name)) PutString(*id, name, value);
}

void ActiveXControl::PutBooleanSetting(const wchar_t* name, bool value) {
    const auto id = FindDispatchId(name);
    if (!id) return;
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_BOOL;
    argument.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    PutProperty(*id, name, argument);
}

void ActiveXControl::SetMovie(const NativePath& movie) {
    PutString(FindDispatchId(L"Movie").value_or(MovieDispatchId), L"Movie", movie);
}

void ActiveXControl::Stop() {
    const auto id = FindDispatchId(L"Stop");
    if (!id) throw HResultError("looking up Stop", DISP_E_UNKNOWNNAME);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ThrowIfFailed(dispatch_->Invoke(*id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none,
                                    nullptr, nullptr, nullptr),
                  "stopping");
}

void ActiveXControl::SetVisible(bool visible) {
    ShowWindow(window_, visible ? SW_SHOW : SW_HIDE);
}

// The control's own flag, as the form's layout sees it, whether or not the main window shows.
bool ActiveXControl::IsVisible() const {
    return (GetWindowLongW(window_, GWL_STYLE) & WS_VISIBLE) != 0;
}

void ActiveXControl::Focus() {
    SetFocus(window_);
}

// Like the initial settings, by name, and passed over by a control that does not have them.
void ActiveXControl::SetScaleMode(ScaleMode mode) {
    PutStringSetting(L"Scale", mode == ScaleMode::NoScale ? L"NoScale" : L"ShowAll");
}

void ActiveXControl::SetMenu(bool full) {
    PutBooleanSetting(L"Menu", full);
}

}  // namespace vorlenta
