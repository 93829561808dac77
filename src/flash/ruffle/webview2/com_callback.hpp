#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <utility>

#include "flash/com_object_win32.hpp"

namespace vorlenta {

// A COM object of one WebView2 handler interface (one that declares its Iid and one Invoke) that
// runs a function when invoked. The engine holds it for as long as it needs it. The function is
// kept as its own type, not in a std::function, whose type-erasing code each handler would add
// to the stub.
template <class Interface, class... Arguments>
class ComCallback {
public:
    template <class Function>
    static Microsoft::WRL::ComPtr<Interface> Make(Function function) {
        Microsoft::WRL::ComPtr<Interface> callback;
        callback.Attach(new Handler<Function>(std::move(function)));
        return callback;
    }

private:
    template <class Function>
    class Handler final : public ComObject<Handler<Function>, Interface> {
    public:
        explicit Handler(Function function) : function_(std::move(function)) {}

        HRESULT STDMETHODCALLTYPE Invoke(Arguments... arguments) override {
            return function_(arguments...);
        }

    private:
        Function function_;
    };
};

}  // namespace vorlenta
