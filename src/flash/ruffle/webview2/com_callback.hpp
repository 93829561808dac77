#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <functional>
#include <utility>

#include "flash/ruffle/webview2/com_object.hpp"

namespace vorlenta {

// A COM object of one WebView2 handler interface (one that declares its Iid and one Invoke) that
// runs a function when invoked. The engine holds it for as long as it needs it.
template <class Interface, class... Arguments>
class ComCallback final : public ComObject<Interface> {
public:
    using Function = std::function<HRESULT(Arguments...)>;

    static Microsoft::WRL::ComPtr<Interface> Make(Function function) {
        Microsoft::WRL::ComPtr<Interface> callback;
        callback.Attach(new ComCallback(std::move(function)));
        return callback;
    }

    HRESULT STDMETHODCALLTYPE Invoke(Arguments... arguments) override {
        return function_(arguments...);
    }

private:
    explicit ComCallback(Function function) : function_(std::move(function)) {}

    Function function_;
};

}  // namespace vorlenta
