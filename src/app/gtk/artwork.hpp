#pragma once

#include <gdk/gdk.h>

#include <string>

namespace vorlenta {

// A bitmap of the window's artwork, embedded in the program. Pixels of the colour key, if any,
// become transparent. Throws std::runtime_error when the bitmap is missing or unreadable.
GdkPixbuf* LoadArtwork(const std::string& name);
GdkPixbuf* LoadKeyedArtwork(const std::string& name);

// Paints a bitmap stretched over the whole of a widget's area.
void PaintStretched(cairo_t* cr, GdkPixbuf* pixbuf, int width, int height);

}  // namespace vorlenta
