/*
 * Hosts the control inside a parent window: creates it in process, gives it a site, sets its
 * starting properties and activates it in place. From then on properties and methods go through
 * IDispatch, with each name looked up anew at every call, and a failed lookup or call throws
 * HResultError. The window handle, fetched after activation, serves visibility and focus. Close
 * undoes all this, both for a constructor that fails halfway and for the destructor.
 */
#include "flash/activex_control.hpp"

#include <ocidl.h>
#include <oleauto.h>

#include "flash/hresult_error.hpp"

namespace vorlenta {
namespace {

// {D27CDB6E-AE6D-11CF-96B8-444553540000}
constexpr CLSID ShockwaveFlashClassId = {
    0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// The design extent of the control, 640 x 480 pixels.
constexpr SIZEL DesignExtentHimetric = {16933, 12700};

// Covers a class that is not registered and a DLL that cannot be loaded; ERROR_BAD_EXE_FORMAT is
// what a DLL of the wrong architecture gives. Other failures keep their HRESULT and are reported
// by ThrowIfFailed.
bool MeansNotInstalled(HRESULT result) {
    return result == REGDB_E_CLASSNOTREG || result == CO_E_DLLNOTFOUND ||
           result == CO_E_ERRORINDLL || result == HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) ||
           result == HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT);
}

// Keeps the low byte of each character, which loses nothing for the ASCII names used here.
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
    // A copy would free the same BSTR twice.
    BString(const BString&) = delete;
    BString& operator=(const BString&) = delete;
    BSTR Get() const { return value_; }

private:
    BSTR value_;
};

}  // namespace

ControlNotInstalledError::ControlNotInstalledError()
    : std::runtime_error(
          "This movie needs the Shockwave Flash ActiveX control (32-bit Flash Player), which is "
          "not installed on this computer.") {}

ActiveXControl::ActiveXControl(HWND parent, const RECT& bounds)
    : site_(new OleSite(parent, bounds)) {
    // The destructor does not run for an object whose constructor throws, so the catch block has
    // to call Close itself.
    try {
        const HRESULT created = CoCreateInstance(ShockwaveFlashClassId, nullptr,
                                                 CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&object_));
        if (MeansNotInstalled(created)) throw ControlNotInstalledError();
        ThrowIfFailed(created, "being created");
        ThrowIfFailed(object_.As(&dispatch_), "being asked for IDispatch");

        // The control asks its site for ambient properties while it initialises, so the site
        // comes first.
        ThrowIfFailed(object_->SetClientSite(site_), "being given its client site");
        Microsoft::WRL::ComPtr<IPersistStreamInit> persist;
        // A control without IPersistStreamInit goes on uninitialised by this call, but one that
        // has it and fails ends the construction.
        if (SUCCEEDED(object_.As(&persist))) ThrowIfFailed(persist->InitNew(), "initialising");
        // HIMETRIC counts hundredths of a millimetre, 2540 to the inch: at 96 dpi, 640 * 2540 / 96
        // gives 16933 and 480 * 2540 / 96 gives 12700.
        SIZEL extent = DesignExtentHimetric;
        ThrowIfFailed(object_->SetExtent(DVASPECT_CONTENT, &extent), "being given its extent");
        // Set before activation, so the values are in place when the control starts to run; a
        // single name it does not know throws and ends the construction.
        ApplyInitialState();

        RECT area = bounds;
        ThrowIfFailed(object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_, 0, parent, &area),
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

// The control is deactivated and closed while it still has its site, then told to drop the site,
// and only after that is our own reference to the site released. Each pointer is null afterwards,
// so the destructor may follow an explicit call and finds nothing left to do.
void ActiveXControl::Close() noexcept {
    if (inPlace_) inPlace_->InPlaceDeactivate();
    if (object_) {
        object_->Close(OLECLOSE_NOSAVE);
        object_->SetClientSite(nullptr);
    }
    inPlace_.Reset();
    dispatch_.Reset();
    object_.Reset();
    window_ = nullptr;
    if (site_ != nullptr) {
        site_->Release();
        site_ = nullptr;
    }
}

void ActiveXControl::SetBounds(const RECT& bounds) {
    // The site learns the rectangle first, so a control that asks for its window context during
    // the move gets the new one.
    if (site_ != nullptr) site_->SetBounds(bounds);
    if (inPlace_) {
        ThrowIfFailed(inPlace_->SetObjectRects(&bounds, &bounds), "being moved");
    }
}

void ActiveXControl::ApplyInitialState() {
    PutString(L"WMode", L"Window");
    PutBoolean(L"Playing", true);
    PutBoolean(L"Loop", true);
    PutString(L"Quality2", L"High");
    PutBoolean(L"Menu", true);
    PutString(L"AllowScriptAccess", L"always");
    PutString(L"Scale", L"ShowAll");
    PutBoolean(L"DeviceFont", false);
    PutBoolean(L"EmbedMovie", false);
    PutBoolean(L"SeamlessTabbing", true);
    PutString(L"AllowNetworking", L"all");
    PutString(L"AllowFullScreen", L"false");
}

// GetIDsOfNames takes its names as non-const pointers, hence the cast. An unknown name comes back
// as a failing HRESULT and throws, so a returned id is one the control gave.
DISPID ActiveXControl::DispatchId(const wchar_t* name) const {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    ThrowIfFailed(dispatch_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id),
                  "looking up " + Narrow(name));
    return id;
}

void ActiveXControl::PutProperty(const wchar_t* name, VARIANT& value) {
    // IDispatch requires the new value of a property put to be a named argument with this id.
    DISPID namedArgument = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{&value, &namedArgument, 1, 1};
    ThrowIfFailed(dispatch_->Invoke(DispatchId(name), IID_NULL, LOCALE_USER_DEFAULT,
                                    DISPATCH_PROPERTYPUT, &parameters, nullptr, nullptr, nullptr),
                  "setting " + Narrow(name));
}

void ActiveXControl::PutString(const wchar_t* name, const std::wstring& value) {
    BString text(value);
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_BSTR;
    // The VARIANT only borrows the string, which BString frees on return; a VariantClear here
    // would free it a second time.
    argument.bstrVal = text.Get();
    PutProperty(name, argument);
}

void ActiveXControl::PutBoolean(const wchar_t* name, bool value) {
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_BOOL;
    argument.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    PutProperty(name, argument);
}

void ActiveXControl::SetMovie(const std::filesystem::path& movie) {
    PutString(L"Movie", movie.wstring());
}

void ActiveXControl::Stop() {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ThrowIfFailed(dispatch_->Invoke(DispatchId(L"Stop"), IID_NULL, LOCALE_USER_DEFAULT,
                                    DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
                  "stopping");
}

void ActiveXControl::SetVisible(bool visible) {
    ShowWindow(window_, visible ? SW_SHOW : SW_HIDE);
}

// The control's own flag, as the form's layout sees it, whether or not the main window shows.
bool ActiveXControl::IsVisible() const {
    // Once Close has nulled the handle, GetWindowLongW fails with 0 and the answer is false.
    return (GetWindowLongW(window_, GWL_STYLE) & WS_VISIBLE) != 0;
}

void ActiveXControl::Focus() {
    SetFocus(window_);
}

}  // namespace vorlenta
