#include "flash/activex/fs_command_sink.hpp"

#include <oleauto.h>

#include <optional>
#include <string>
#include <string_view>

#include "movie/wide_text_win32.hpp"

namespace vorlenta {
namespace {

// The control's fixed dispatch id of FSCommand in its event interface.
constexpr DISPID FsCommandDispatchId = 150;

// An argument as text, whatever type the control passed it as (a BSTR, or one by reference).
std::optional<std::string> Utf8Argument(const VARIANT& argument) {
    VARIANT text;
    VariantInit(&text);
    if (FAILED(VariantChangeType(&text, const_cast<VARIANT*>(&argument), 0, VT_BSTR))) {
        return std::nullopt;
    }
    std::string utf8 = Utf8FromWide(std::wstring_view(text.bstrVal, SysStringLen(text.bstrVal)));
    VariantClear(&text);
    return utf8;
}

}  // namespace

// DISPPARAMS holds the arguments last first: args is rgvarg[0], command rgvarg[1]. Nothing may
// escape to the control that called, so a failure ends here.
STDMETHODIMP FsCommandSink::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters,
                                   VARIANT*, EXCEPINFO*, UINT*) {
    if (id != FsCommandDispatchId || (flags & DISPATCH_METHOD) == 0 || parameters == nullptr ||
        parameters->cArgs != 2 || parameters->rgvarg == nullptr || !handler_) {
        return S_OK;
    }
    try {
        const std::optional<std::string> command = Utf8Argument(parameters->rgvarg[1]);
        const std::optional<std::string> args = Utf8Argument(parameters->rgvarg[0]);
        if (command && args) {
            // A copy: the handler may end the connection, and this sink's handler with it.
            const MovieCommandHandler handler = handler_;
            handler(*command, *args);
        }
    } catch (...) {
    }
    return S_OK;
}

}  // namespace vorlenta
