#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

namespace vorlenta {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using PixbufPtr = std::unique_ptr<GdkPixbuf, GObjectUnref>;

// A bitmap of the window's artwork, embedded in the program twice: <name>.bmp, and <name>_2x.bmp
// drawn at twice the resolution. It paints from the one that suits the widget's scale factor, so
// it stays sharp on a screen scaled to 200 %; its size is that of the 1x bitmap, in the logical
// pixels GTK lays out in. Throws Failure when a bitmap is missing or unreadable.
class ArtworkPicture {
public:
    // Pixels of the colour key, if any, become transparent.
    enum class ColourKey { None, Olive };

    ArtworkPicture(const std::string& name, ColourKey key);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // At the widget's origin, at the picture's own size.
    void Paint(GtkWidget* widget, cairo_t* cr) const;
    // Stretched over the whole of the widget's area.
    void PaintStretched(GtkWidget* widget, cairo_t* cr) const;

private:
    using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

    cairo_surface_t* SurfaceFor(GtkWidget* widget) const;

    SurfacePtr single_;
    SurfacePtr double_;
    int width_;
    int height_;
};

// Every image of the program icon, <name>_<size>.png in each size it is drawn in, largest first:
// the window manager picks the size it shows. Throws Failure when one is missing or
// unreadable.
std::vector<PixbufPtr> LoadIconImages(const std::string& name);

}  // namespace vorlenta
