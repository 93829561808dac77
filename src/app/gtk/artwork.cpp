#include "app/gtk/artwork.hpp"

#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>

namespace vorlenta {

namespace {

// clOlive: the buttons' transparent colour.
constexpr guchar KeyRed = 128;
constexpr guchar KeyGreen = 128;
constexpr guchar KeyBlue = 0;

// The scale factor the second bitmap of each picture is drawn for.
constexpr int DoubleScale = 2;

[[noreturn]] void CannotRead(const std::string& what, const std::string& why) {
    throw std::runtime_error("The player's " + what + " cannot be read: " + why);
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

PixbufPtr LoadBitmap(const std::string& file, ArtworkPicture::ColourKey key) {
    GError* error = nullptr;
    PixbufPtr opaque(gdk_pixbuf_new_from_resource(("/vorlenta/artwork/" + file).c_str(), &error));
    if (!opaque) {
        CannotRead("bitmap " + file, TakeMessage(error));
    }
    if (key == ArtworkPicture::ColourKey::None) {
        return opaque;
    }
    return PixbufPtr(gdk_pixbuf_add_alpha(opaque.get(), TRUE, KeyRed, KeyGreen, KeyBlue));
}

// The image of one entry of an icon file's directory.
struct IconImage {
    int size;
    int bitCount;
    const guint8* directoryEntry;
    const guint8* data;
    gsize length;
};

std::uint16_t ReadU16(const guint8* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

std::uint32_t ReadU32(const guint8* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

constexpr gsize IconHeaderSize = 6;
constexpr gsize IconEntrySize = 16;

// The deepest image of each size in an icon file, largest size first.
std::map<int, IconImage, std::greater<>> DeepestImages(const guint8* file, gsize fileSize,
                                                       const std::string& what) {
    if (fileSize < IconHeaderSize || ReadU16(file) != 0 || ReadU16(file + 2) != 1) {
        CannotRead(what, "it is not an icon file");
    }
    const gsize count = ReadU16(file + 4);
    if (count == 0 || (fileSize - IconHeaderSize) / IconEntrySize < count) {
        CannotRead(what, "its list of images is cut short");
    }
    std::map<int, IconImage, std::greater<>> deepest;
    for (gsize index = 0; index < count; ++index) {
        const guint8* entry = file + IconHeaderSize + index * IconEntrySize;
        const gsize length = ReadU32(entry + 8);
        const gsize offset = ReadU32(entry + 12);
        if (offset > fileSize || length > fileSize - offset) {
            CannotRead(what, "an image lies past its end");
        }
        // A width of 0 stands for 256.
        const IconImage image{entry[0] == 0 ? 256 : entry[0], ReadU16(entry + 6), entry,
                              file + offset, length};
        const auto [place, added] = deepest.try_emplace(image.size, image);
        if (!added && image.bitCount > place->second.bitCount) {
            place->second = image;
        }
    }
    return deepest;
}

// gdk-pixbuf's icon loader reads only the largest bitmap image of a file and skips PNG images,
// so each image goes to a loader on its own: a PNG image as it is, a bitmap image as an icon file
// holding it alone.
PixbufPtr DecodeIconImage(const IconImage& image, const std::string& what) {
    static constexpr guint8 PngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const bool isPng = image.length >= sizeof PngSignature &&
                       std::memcmp(image.data, PngSignature, sizeof PngSignature) == 0;
    std::vector<guint8> file;
    if (!isPng) {
        const guint8 header[IconHeaderSize] = {0, 0, 1, 0, 1, 0};
        file.insert(file.end(), std::begin(header), std::end(header));
        // The entry as it is, but for where its image now starts.
        file.insert(file.end(), image.directoryEntry, image.directoryEntry + 12);
        const std::uint32_t offset = IconHeaderSize + IconEntrySize;
        for (int shift = 0; shift < 32; shift += 8) {
            file.push_back(static_cast<guint8>(offset >> shift));
        }
    }
    file.insert(file.end(), image.data, image.data + image.length);

    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(isPng ? "png" : "ico", &error);
    if (loader == nullptr) {
        CannotRead(what, TakeMessage(error));
    }
    const bool written = gdk_pixbuf_loader_write(loader, file.data(), file.size(), &error);
    // Closing is needed either way; its own error counts only after a good write.
    const bool closed = gdk_pixbuf_loader_close(loader, written ? &error : nullptr);
    GdkPixbuf* decoded = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    PixbufPtr pixbuf(decoded != nullptr ? GDK_PIXBUF(g_object_ref(decoded)) : nullptr);
    g_object_unref(loader);
    if (!pixbuf) {
        CannotRead(what, TakeMessage(error));
    }
    return pixbuf;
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
    const std::string what = "icon " + name;
    GError* error = nullptr;
    GBytes* bytes = g_resources_lookup_data(("/vorlenta/artwork/" + name).c_str(),
                                            G_RESOURCE_LOOKUP_FLAGS_NONE, &error);
    if (bytes == nullptr) {
        CannotRead(what, TakeMessage(error));
    }
    const std::unique_ptr<GBytes, decltype(&g_bytes_unref)> owner(bytes, &g_bytes_unref);
    gsize size = 0;
    const auto* file = static_cast<const guint8*>(g_bytes_get_data(bytes, &size));
    std::vector<PixbufPtr> images;
    for (const auto& [imageSize, image] : DeepestImages(file, size, what)) {
        images.push_back(DecodeIconImage(image, what));
    }
    return images;
}

}  // namespace vorlenta
