#pragma once

#include <windows.h>

namespace vorlenta {

// IUnknown for a COM object of ours that implements one WebView2 interface (one that declares its
// Iid): counted references, and only that interface and IUnknown to be asked for. The object
// starts with one reference, its creator's.
template <class Interface>
class ComObject : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (iid == __uuidof(IUnknown) || iid == Interface::Iid) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

protected:
    ComObject() = default;
    // After the interface's own slots in the table, which is all its callers use.
    virtual ~ComObject() = default;

private:
    LONG references_ = 1;
};

}  // namespace vorlenta
