/*
 * Plays the host to the control, mostly with fixed answers: notifications are accepted and
 * optional services refused. What varies is the parent window and the rectangle, which the
 * constructor stores and GetWindow and GetWindowContext hand back. Changing the stored rectangle
 * moves nothing by itself; an active control has to be told through its own SetObjectRects.
 */
#include "flash/activex/ole_site.hpp"

#include <olectl.h>

namespace vorlenta {

OleSite::OleSite(HWND parent, const RECT& bounds) : parent_(parent), bounds_(bounds) {}

STDMETHODIMP OleSite::SaveObject() {
    return S_OK;
}
// The out pointer is nulled before failing, here and in GetContainer, so that a caller never
// follows an uninitialised one.
STDMETHODIMP OleSite::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    if (moniker != nullptr) *moniker = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP OleSite::GetContainer(IOleContainer** container) {
    if (container != nullptr) *container = nullptr;
    return E_NOINTERFACE;
}
STDMETHODIMP OleSite::ShowObject() {
    return S_OK;
}
STDMETHODIMP OleSite::OnShowWindow(BOOL) {
    return S_OK;
}
STDMETHODIMP OleSite::RequestNewObjectLayout() {
    return E_NOTIMPL;
}

STDMETHODIMP OleSite::GetWindow(HWND* window) {
    if (window == nullptr) return E_POINTER;
    *window = parent_;
    return S_OK;
}
STDMETHODIMP OleSite::ContextSensitiveHelp(BOOL) {
    return E_NOTIMPL;
}

STDMETHODIMP OleSite::CanInPlaceActivate() {
    return S_OK;
}
STDMETHODIMP OleSite::OnInPlaceActivate() {
    return S_OK;
}
STDMETHODIMP OleSite::OnUIActivate() {
    return S_OK;
}

// Position and clip are the same rectangle, so the clip cuts nothing off the control. A null
// document window tells it that the frame serves as the document window too.
STDMETHODIMP OleSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                       LPRECT position, LPRECT clip,
                                       LPOLEINPLACEFRAMEINFO frameInfo) {
    if (frame == nullptr || document == nullptr || position == nullptr || clip == nullptr ||
        frameInfo == nullptr) {
        return E_POINTER;
    }
    *frame = static_cast<IOleInPlaceFrame*>(this);
    // The frame handed out is a counted reference that the caller releases; without this, that
    // Release would use up a reference belonging to someone else.
    AddRef();
    *document = nullptr;
    *position = bounds_;
    *clip = bounds_;
    frameInfo->fMDIApp = FALSE;
    frameInfo->hwndFrame = parent_;
    frameInfo->haccel = nullptr;
    frameInfo->cAccelEntries = 0;
    return S_OK;
}

STDMETHODIMP OleSite::Scroll(SIZE) {
    return E_NOTIMPL;
}
STDMETHODIMP OleSite::OnUIDeactivate(BOOL) {
    return S_OK;
}
STDMETHODIMP OleSite::OnInPlaceDeactivate() {
    return S_OK;
}
STDMETHODIMP OleSite::DiscardUndoState() {
    return E_NOTIMPL;
}
STDMETHODIMP OleSite::DeactivateAndUndo() {
    return E_NOTIMPL;
}
// The control's area is the host's to decide: the layout of the window sets it.
STDMETHODIMP OleSite::OnPosRectChange(LPCRECT) {
    return S_OK;
}

// Refusing tool space here and in the next two methods keeps the control from putting toolbars
// around its area.
STDMETHODIMP OleSite::GetBorder(LPRECT) {
    return INPLACE_E_NOTOOLSPACE;
}
STDMETHODIMP OleSite::RequestBorderSpace(LPCBORDERWIDTHS) {
    return INPLACE_E_NOTOOLSPACE;
}
STDMETHODIMP OleSite::SetBorderSpace(LPCBORDERWIDTHS) {
    return OLE_E_INVALIDRECT;
}
STDMETHODIMP OleSite::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) {
    return S_OK;
}
STDMETHODIMP OleSite::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) {
    return E_NOTIMPL;
}
STDMETHODIMP OleSite::SetMenu(HMENU, HOLEMENU, HWND) {
    return S_OK;
}
STDMETHODIMP OleSite::RemoveMenus(HMENU) {
    return E_NOTIMPL;
}
STDMETHODIMP OleSite::SetStatusText(LPCOLESTR) {
    return S_OK;
}
STDMETHODIMP OleSite::EnableModeless(BOOL) {
    return S_OK;
}
// S_FALSE says that the keystroke was not used here.
STDMETHODIMP OleSite::TranslateAccelerator(LPMSG, WORD) {
    return S_FALSE;
}

STDMETHODIMP OleSite::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result,
                             EXCEPINFO*, UINT*) {
    // The flags are tested as a bit because a caller may combine a property get with
    // DISPATCH_METHOD.
    if ((flags & DISPATCH_PROPERTYGET) == 0 || result == nullptr) return DISP_E_MEMBERNOTFOUND;
    VariantInit(result);
    switch (id) {
        case DISPID_AMBIENT_USERMODE:
            result->vt = VT_BOOL;
            // VARIANT_TRUE is -1, not 1, so a plain C++ true would not do.
            result->boolVal = VARIANT_TRUE;
            return S_OK;
        case DISPID_AMBIENT_UIDEAD:
        case DISPID_AMBIENT_SHOWHATCHING:
        case DISPID_AMBIENT_SHOWGRABHANDLES:
        case DISPID_AMBIENT_MESSAGEREFLECT:
            result->vt = VT_BOOL;
            result->boolVal = VARIANT_FALSE;
            return S_OK;
        default:
            return DISP_E_MEMBERNOTFOUND;
    }
}

}  // namespace vorlenta
