#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace vorlenta {

// A button drawn entirely by its four bitmaps: Up, Down (while pressed), Hot (while the pointer
// is over it) and Disabled. A disabled button ignores clicks.
class GtkBitmapButton {
public:
    // Reads <name>_up.bmp, <name>_down.bmp, <name>_hot.bmp and <name>_disabled.bmp.
    GtkBitmapButton(const std::string& name, std::function<void()> onClick);
    ~GtkBitmapButton();
    GtkBitmapButton(const GtkBitmapButton&) = delete;
    GtkBitmapButton& operator=(const GtkBitmapButton&) = delete;

    GtkWidget* Widget() const { return area_; }
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return enabled_; }

private:
    static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self);
    static gboolean OnCrossing(GtkWidget*, GdkEventCrossing* event, gpointer self);
    static gboolean OnPress(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean OnRelease(GtkWidget*, GdkEventButton* event, gpointer self);

    GdkPixbuf* CurrentFace() const;

    std::function<void()> onClick_;
    GtkWidget* area_;
    GdkPixbuf* up_;
    GdkPixbuf* down_;
    GdkPixbuf* hot_;
    GdkPixbuf* disabled_;
    bool enabled_ = true;
    bool pointerInside_ = false;
    bool pressed_ = false;
};

}  // namespace vorlenta
