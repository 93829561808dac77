#include "app/gtk/artwork.hpp"

#include "movie/failure.hpp"

namespace vorlenta {

namespace {

// clOlive: the buttons' transparent colour.
constexpr guchar KeyRed = 128;
constexpr guchar KeyGreen = 128;
constexpr guchar KeyBlue = 0;

// The scale factor the second bitmap of each picture is drawn for.
constexpr int DoubleScale = 2;

// The sizes the icon is drawn in, largest first: <name>_<size>.png each.
constexpr int IconSizes[] = {256, 48, 32, 24, 16};

[[noreturn]] void CannotRead(const std::string& what, const std::string& why) {
    throw Failure("The player's " + what + " cannot be read: " + why);
}

// Takes over a GError's message and frees it; a failing call may leave none.
std::string TakeMessage(GError* error) {
    if (error == nullptr) {
        return "it is damaged";
    }
    std::string message = error->message;
    g_error_free(error);
    return message;
}

// `kind` says what the file is to the user: "bitmap", "icon".
PixbufPtr LoadPicture(const std::string& kind, const std::string& file) {
    GError* error = nullptr;
    PixbufPtr picture(gdk_pixbuf_new_from_resource(("/vorlenta/artwork/" + file).c_str(), &error));
    if (!picture) {
        CannotRead(kind + " " + file, TakeMessage(error));
    }
    return picture;
}

PixbufPtr LoadBitmap(const std::string& file, ArtworkPicture::ColourKey key) {
    PixbufPtr opaque = LoadPicture("bitmap", file);
    if (key == ArtworkPicture::ColourKey::None) {
        return opaque;
    }
    return PixbufPtr(gdk_pixbuf_add_alpha(opaque.get(), TRUE, KeyRed, KeyGreen, KeyBlue));
}

}  // namespace

ArtworkPicture::ArtworkPicture(const std::string& name, ColourKey key)
    : single_(nullptr, &cairo_surface_destroy), double_(nullptr, &cairo_surface_destroy) {
    const PixbufPtr single = LoadBitmap(name + ".bmp", key);
    const PixbufPtr twice = LoadBitmap(name + "_2x.bmp", key);
    width_ = gdk_pixbuf_get_width(single.get());
    height_ = gdk_pixbuf_get_height(single.get());
    if (gdk_pixbuf_get_width(twice.get()) != DoubleScale * width_ ||
        gdk_pixbuf_get_height(twice.get()) != DoubleScale * height_) {
        CannotRead("bitmap " + name + "_2x.bmp", "it is not twice the size of " + name + ".bmp");
    }
    // The surfaces carry their scale, so that cairo maps each pixel of the 2x bitmap onto one
    // device pixel of a window at scale 2.
    single_.reset(gdk_cairo_surface_create_from_pixbuf(single.get(), 1, nullptr));
    double_.reset(gdk_cairo_surface_create_from_pixbuf(twice.get(), DoubleScale, nullptr));
}

cairo_surface_t* ArtworkPicture::SurfaceFor(GtkWidget* widget) const {
    // Beyond 2 the 2x bitmap is still the nearer one to enlarge.
    return gtk_widget_get_scale_factor(widget) >= DoubleScale ? double_.get() : single_.get();
}

void ArtworkPicture::Paint(GtkWidget* widget, cairo_t* cr) const {
    cairo_set_source_surface(cr, SurfaceFor(widget), 0, 0);
    cairo_paint(cr);
}

void ArtworkPicture::PaintStretched(GtkWidget* widget, cairo_t* cr) const {
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);
    if (width <= 0 || height <= 0 || width_ <= 0 || height_ <= 0) {
        return;
    }
    cairo_save(cr);
    cairo_scale(cr, static_cast<double>(width) / width_, static_cast<double>(height) / height_);
    cairo_set_source_surface(cr, SurfaceFor(widget), 0, 0);
    // Pad: the edges keep their colour instead of fading into the background.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
}

std::vector<PixbufPtr> LoadIconImages(const std::string& name) {
    std::vector<PixbufPtr> images;
    for (const int size : IconSizes) {
        images.push_back(LoadPicture("icon", name + "_" + std::to_string(size) + ".png"));
    }
    return images;
}

}  // namespace vorlenta
