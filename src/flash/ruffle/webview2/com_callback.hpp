#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <functional>
#include <utility>

namespace vorlenta {

// A COM object of one WebView2 handler interface (one that declares its Iid and one Invoke) that
// runs a function when invoked. The engine holds it for as long as it needs it.
template <class Interface, class... Arguments>
class ComCallback final : public Interface {
public:
    using Function = std::function<HRESULT(Arguments...)>;

    static Microsoft::WRL::ComPtr<Interface> Make(Function function) {
        Microsoft::WRL::ComPtr<Interface> callback;
        callback.Attach(new ComCallback(std::move(function)));
        return callback;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (iid == IID_IUnknown || iid == Interface::Iid) {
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
    HRESULT STDMETHODCALLTYPE Invoke(Arguments... arguments) override {
        return function_(arguments...);
    }

private:
    explicit ComCallback(Function function) : function_(std::move(function)) {}
    ~ComCallback() = default;

    LONG references_ = 1;
    Function function_;
};

}  // namespace vorlenta
