#pragma once

#include <gdk/gdk.h>

#include <memory>
#include <string>
#include <vector>

namespace vorlenta {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using PixbufPtr = std::unique_ptr<GdkPixbuf, GObjectUnref>;

// A bitmap of the window's artwork, embedded in the program. Pixels of the colour key, if any,
// become transparent. Throws std::runtime_error when the bitmap is missing or unreadable.
GdkPixbuf* LoadArtwork(const std::string& name);
GdkPixbuf* LoadKeyedArtwork(const std::string& name);

// Paints a bitmap stretched over the whole of a widget's area.
void PaintStretched(cairo_t* cr, GdkPixbuf* pixbuf, int width, int height);

// Every image of the program icon, the deepest of each size, largest first: the window manager
// picks the size it shows. Throws std::runtime_error when the icon is missing or unreadable.
std::vector<PixbufPtr> LoadIconImages(const std::string& name);

}  // namespace vorlenta
