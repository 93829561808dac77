#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>

#include "flash/ruffle/webkitgtk/ruffle_engine.hpp"
#include "movie/native_path.hpp"

namespace vorlenta {

// ShockwaveFlash1 on Linux. The Ruffle engine and WebKitGTK live in a module embedded in the
// program, loaded only by Start(): loading WebKitGTK's libraries alone takes longer than showing
// the window. Until then the control keeps what the player asked of it and hands it on.
class RuffleLoader final : public PlaybackControl {
public:
    explicit RuffleLoader(RuffleEngine::EngineFailure onEngineFailure);
    ~RuffleLoader() override;
    RuffleLoader(const RuffleLoader&) = delete;
    RuffleLoader& operator=(const RuffleLoader&) = delete;

    // Loads the module and starts the engine. Throws std::runtime_error when the module cannot
    // be loaded.
    void Start();
    // The engine's view, once started.
    GtkWidget* Widget() const;
    void OnMovieCommand(MovieCommandHandler handler);

    void SetMovie(const NativePath& movie) override;
    void Stop() override;
    void SetVisible(bool visible) override;
    bool IsVisible() const override;
    void Focus() override;
    void SetScaleMode(ScaleMode mode) override;
    void SetMenu(bool full) override;

private:
    RuffleEngine::EngineFailure onEngineFailure_;
    void* module_ = nullptr;
    std::unique_ptr<RuffleEngine> engine_;
    std::optional<NativePath> movie_;
    bool visible_ = true;
    std::optional<ScaleMode> scaleMode_;
    std::optional<bool> menu_;
    MovieCommandHandler onMovieCommand_;
};

}  // namespace vorlenta
