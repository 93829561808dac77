#pragma once

#include <oaidl.h>
#include <windows.h>

#include "flash/com_object_win32.hpp"

namespace vorlenta {

// IDispatch for a COM object of ours that the control calls only by dispatch id (the site's
// ambient properties, the sink's events): it has neither type information nor names, and the
// object writes only Invoke.
template <class Object, class... Entries>
class DispatchById : public ComObject<Object, Entries...> {
public:
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info != nullptr) *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
};

}  // namespace vorlenta
