#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "app/gtk/artwork.hpp"

namespace vorlenta {

// A push button that shows only its four bitmaps: Up, Down (while pressed), Hot (while the
// pointer is over it) and Disabled, each at 1x and 2x. Being a real button, it takes the focus
// from the keyboard, is pressed with Space or Enter, and is a push button of the given name to a
// screen reader. A click with the mouse leaves the focus where it was, with the movie. A disabled
// button ignores clicks and keys.
class GtkBitmapButton {
public:
    // Reads <artwork>_up, <artwork>_down, <artwork>_hot and <artwork>_disabled.
    GtkBitmapButton(const std::string& artwork, const std::string& accessibleName,
                    std::function<void()> onClick);
    ~GtkBitmapButton();
    GtkBitmapButton(const GtkBitmapButton&) = delete;
    GtkBitmapButton& operator=(const GtkBitmapButton&) = delete;

    GtkWidget* Widget() const { return button_; }
    void SetEnabled(bool enabled);

private:
    static gboolean OnDraw(GtkWidget* button, cairo_t* cr, gpointer self);
    static void OnClicked(GtkButton*, gpointer self);

    const ArtworkPicture& CurrentFace() const;

    std::function<void()> onClick_;
    ArtworkPicture up_;
    ArtworkPicture down_;
    ArtworkPicture hot_;
    ArtworkPicture disabled_;
    GtkWidget* button_;
};

}  // namespace vorlenta
