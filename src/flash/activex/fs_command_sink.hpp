#pragma once

#include <oaidl.h>
#include <windows.h>

#include <utility>

#include "flash/movie_command_handler.hpp"

namespace vorlenta {

// {D27CDB6D-AE6D-11CF-96B8-444553540000}: DShockwaveFlashEvents, the control's event interface.
inline constexpr IID ShockwaveFlashEventsId = {
    0xD27CDB6D, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// Our sink for the control's events. Of them it hears only FSCommand(command, args) and hands
// it on; every other event is answered and let go.
class FsCommandSink final : public IDispatch {
public:
    FsCommandSink() = default;

    void Listen(MovieCommandHandler handler) { handler_ = std::move(handler); }
    // Once the sink is disconnected, an event that still comes reaches nobody.
    void Forget() { handler_ = nullptr; }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IDispatch: only Invoke; an event sink is called by dispatch id, never by name.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                               DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                        VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

private:
    ~FsCommandSink() = default;

    LONG references_ = 1;
    MovieCommandHandler handler_;
};

}  // namespace vorlenta
