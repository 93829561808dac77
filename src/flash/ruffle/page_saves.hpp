#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "movie/saves_store.hpp"

namespace vorlenta {

// A movie's saves between their store and the page, whose engine keeps nothing of its own: the
// page gets the saved entries before any movie starts on it, and every change it reports is
// written to the store.
class PageSaves {
public:
    // A change that could not be written, with the reason for the user.
    using WriteFailureHeard = std::function<void(const std::string& utf8Message)>;

    explicit PageSaves(SavesStore& store) : store_(store) {}

    // The script that hands the page its saved entries and the cap they are kept within.
    std::string HandOverScript() const;

    // Takes a change the page reports, "save-set KEY VALUE", "save-remove KEY" or "save-clear",
    // each part percent-encoded UTF-8; false for any other message. The page runs the movie, so
    // its changes are held to the cap here as well.
    bool Receive(std::string_view message);

    // Heard once for a run of failed writes, not for each of them.
    void OnWriteFailed(WriteFailureHeard handler) { onWriteFailed_ = std::move(handler); }

private:
    void Apply(std::string_view change);

    SavesStore& store_;
    WriteFailureHeard onWriteFailed_;
    bool failing_ = false;
};

}  // namespace vorlenta
