#pragma once

#include <memory>
#include <utility>

#include "flash/playback_control.hpp"
#include "movie/native_path.hpp"

namespace vorlenta {

// The Flash control keys a movie's SharedObjects by the movie's path, and the private folder's
// name is new on every run: this gives the control each movie as a copy at one path for the
// player file's identity, the same on every run, so that the movie finds its saves again. The
// copy is made anew only when it is missing or differs, so that two copies of one player file
// at once share it and neither rewrites it under the other; what else the player keeps stays in
// the private folder.
class StableMovieControl final : public PlaybackControl {
public:
    // `stablePath`: where the copy goes, in a folder that is the user's own.
    StableMovieControl(PlaybackControl& control, NativePath stablePath);
    // Deletes the copy; one that another running copy's control holds open stays, and one that
    // another copy still plays from is made again by its next SetMovie.
    ~StableMovieControl() override;
    StableMovieControl(const StableMovieControl&) = delete;
    StableMovieControl& operator=(const StableMovieControl&) = delete;

    // The movie is copied to the stable path and given from there; where the copy cannot be
    // made (another version of the game holds it), the movie is given where it is.
    void SetMovie(const NativePath& movie) override;
    bool ReadsFilesFromDisk() const override { return control_.ReadsFilesFromDisk(); }
    void SetContent(PlayerFileContent content, const NativePath& contentFolder,
                    std::unique_ptr<ContentSource> filesBeside) override {
        control_.SetContent(std::move(content), contentFolder, std::move(filesBeside));
    }
    void Stop() override { control_.Stop(); }
    void SetVisible(bool visible) override { control_.SetVisible(visible); }
    bool IsVisible() const override { return control_.IsVisible(); }
    void Focus() override { control_.Focus(); }
    void SetScaleMode(ScaleMode mode) override { control_.SetScaleMode(mode); }
    void SetMenu(bool full) override { control_.SetMenu(full); }

    const NativePath& StablePath() const { return stablePath_; }

private:
    bool PlaceCopy(const NativePath& movie) const;

    PlaybackControl& control_;
    NativePath stablePath_;
};

}  // namespace vorlenta
