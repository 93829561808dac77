#pragma once

#include <oaidl.h>
#include <windows.h>

#include <utility>

#include "flash/activex/dispatch_by_id.hpp"
#include "flash/movie_command_handler.hpp"

namespace vorlenta {

// DShockwaveFlashEvents, the control's event interface, which the control calls through
// IDispatch.
struct ShockwaveFlashEvents {
    // {D27CDB6D-AE6D-11CF-96B8-444553540000}
    static constexpr IID Iid = {
        0xD27CDB6D, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
};

// Our sink for the control's events. Of them it hears only FSCommand(command, args) and hands
// it on; every other event is answered and let go.
class FsCommandSink final
    : public DispatchById<FsCommandSink, Answering<IDispatch, ShockwaveFlashEvents>> {
public:
    FsCommandSink() = default;

    void Listen(MovieCommandHandler handler) { handler_ = std::move(handler); }
    // Once the sink is disconnected, an event that still comes reaches nobody.
    void Forget() { handler_ = nullptr; }

    // IDispatch: the events
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                        VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

private:
    friend ComObject;
    ~FsCommandSink() = default;

    MovieCommandHandler handler_;
};

}  // namespace vorlenta
