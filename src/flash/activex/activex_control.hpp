#pragma once

#include <ocidl.h>
#include <ole2.h>
#include <windows.h>
#include <wrl/client.h>

#include <memory>
#include <optional>
#include <string>

#include "flash/activex/fs_command_sink.hpp"
#include "flash/activex/ole_site.hpp"
#include "flash/movie_command_handler.hpp"
#include "flash/playback_control.hpp"
#include "movie/failure.hpp"
#include "movie/player_settings.hpp"

namespace vorlenta {

// The Shockwave Flash control is missing from this computer: no class is registered under its id.
class ControlNotInstalledError : public Failure {
public:
    ControlNotInstalledError();
};

// ShockwaveFlash1: the Shockwave Flash ActiveX control, running in place as a child window of
// the main window and driven through IDispatch by name. Its FSCommand events reach the handler
// given to OnMovieCommand.
class ActiveXControl final : public PlaybackControl {
public:
    // Creates the control, applies its initial state and activates it over `bounds` (client
    // coordinates of `parent`). Throws ControlNotInstalledError or HResultError.
    ActiveXControl(HWND parent, const RECT& bounds);
    ~ActiveXControl() override;

    ActiveXControl(const ActiveXControl&) = delete;
    ActiveXControl& operator=(const ActiveXControl&) = delete;

    void SetBounds(const RECT& bounds);
    // Disconnects from the control's events, deactivates the control and lets it go; the parent
    // window must still exist.
    void Close() noexcept;
    void OnMovieCommand(MovieCommandHandler handler);
    // Base, the folder the movie's relative paths resolve against, is the content folder; the
    // maker's settings become the control's.
    bool ReadsFilesFromDisk() const override { return true; }
    void SetContent(PlayerFileContent content, const NativePath& contentFolder,
                    std::unique_ptr<ContentSource> filesBeside) override;

    void SetMovie(const NativePath& movie) override;
    void Stop() override;
    void SetVisible(bool visible) override;
    bool IsVisible() const override;
    void Focus() override;
    void SetScaleMode(ScaleMode mode) override;
    void SetMenu(bool full) override;

private:
    void ApplyInitialState();
    void ConnectEvents();
    std::optional<DISPID> FindDispatchId(const wchar_t* name) const;
    void PutProperty(DISPID id, const wchar_t* name, VARIANT& value);
    void PutString(DISPID id, const wchar_t* name, const std::wstring& value);
    void PutStringSetting(const wchar_t* name, const std::wstring& value);
    void PutBooleanSetting(const wchar_t* name, bool value);

    Microsoft::WRL::ComPtr<OleSite> site_;
    Microsoft::WRL::ComPtr<IOleObject> object_;
    Microsoft::WRL::ComPtr<IOleInPlaceObject> inPlace_;
    Microsoft::WRL::ComPtr<IDispatch> dispatch_;
    // Our sink, connected to the control's event interface while eventsCookie_ is set.
    Microsoft::WRL::ComPtr<FsCommandSink> events_;
    Microsoft::WRL::ComPtr<IConnectionPoint> eventPoint_;
    DWORD eventsCookie_ = 0;
    HWND window_ = nullptr;
};

}  // namespace vorlenta
