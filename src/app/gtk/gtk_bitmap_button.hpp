#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "app/gtk/artwork.hpp"

namespace vorlenta {

// A button drawn entirely by its four bitmaps: Up, Down (while pressed), Hot (while the pointer
// is over it) and Disabled, each at 1x and 2x. A disabled button ignores clicks.
class GtkBitmapButton {
public:
    // Reads <name>_up, <name>_down, <name>_hot and <name>_disabled.
    GtkBitmapButton(const std::string& name, std::function<void()> onClick);
    ~GtkBitmapButton();
    GtkBitmapButton(const GtkBitmapButton&) = delete;
    GtkBitmapButton& operator=(const GtkBitmapButton&) = delete;

    GtkWidget* Widget() const { return area_; }
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return enabled_; }

private:
    static gboolean OnDraw(GtkWidget* area, cairo_t* cr, gpointer self);
    static gboolean OnCrossing(GtkWidget*, GdkEventCrossing* event, gpointer self);
    static gboolean OnPress(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean OnRelease(GtkWidget*, GdkEventButton* event, gpointer self);

    const ArtworkPicture& CurrentFace() const;

    std::function<void()> onClick_;
    ArtworkPicture up_;
    ArtworkPicture down_;
    ArtworkPicture hot_;
    ArtworkPicture disabled_;
    GtkWidget* area_;
    bool enabled_ = true;
    bool pointerInside_ = false;
    bool pressed_ = false;
};

}  // namespace vorlenta
