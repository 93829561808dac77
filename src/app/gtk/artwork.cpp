#include "app/gtk/artwork.hpp"

#include <stdexcept>

namespace vorlenta {

namespace {

// clOlive: the buttons' transparent colour.
constexpr guchar KeyRed = 128;
constexpr guchar KeyGreen = 128;
constexpr guchar KeyBlue = 0;

}  // namespace

GdkPixbuf* LoadArtwork(const std::string& name) {
    GError* error = nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_resource(("/vorlenta/artwork/" + name).c_str(), &error);
    if (pixbuf == nullptr) {
        const std::string message =
            "The player's bitmap " + name + " cannot be read: " + error->message;
        g_error_free(error);
        throw std::runtime_error(message);
    }
    return pixbuf;
}

GdkPixbuf* LoadKeyedArtwork(const std::string& name) {
    GdkPixbuf* opaque = LoadArtwork(name);
    GdkPixbuf* keyed = gdk_pixbuf_add_alpha(opaque, TRUE, KeyRed, KeyGreen, KeyBlue);
    g_object_unref(opaque);
    return keyed;
}

void PaintStretched(cairo_t* cr, GdkPixbuf* pixbuf, int width, int height) {
    const int pixbufWidth = gdk_pixbuf_get_width(pixbuf);
    const int pixbufHeight = gdk_pixbuf_get_height(pixbuf);
    if (width <= 0 || height <= 0 || pixbufWidth <= 0 || pixbufHeight <= 0) {
        return;
    }
    cairo_save(cr);
    cairo_scale(cr, static_cast<double>(width) / pixbufWidth,
                static_cast<double>(height) / pixbufHeight);
    gdk_cairo_set_source_pixbuf(cr, pixbuf, 0, 0);
    // Pad: the edges keep their colour instead of fading into the background.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace vorlenta
