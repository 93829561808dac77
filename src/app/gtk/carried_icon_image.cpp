/*
 * Decodes an icon file held in memory by feeding it whole to a GDK loader, and turns each failure
 * into a Failure.
 */
#include "app/gtk/carried_icon_image.hpp"

#include <string>

#include "movie/failure.hpp"

namespace vorlenta {

PixbufPtr CarriedIconImage(std::span<const std::byte> iconFile) {
    std::unique_ptr<GdkPixbufLoader, GObjectUnref> loader(gdk_pixbuf_loader_new());
    GError* error = nullptr;
    // Closing ends the input, so a file cut short may fail only there.
    const bool read =
        gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(iconFile.data()),
                                iconFile.size(), &error) &&
        gdk_pixbuf_loader_close(loader.get(), &error);
    if (!read) {
        // The message is copied before the error that owns it is freed.
        std::string reason = error != nullptr ? error->message : "no image in it";
        g_clear_error(&error);
        // Closed even so, or GDK warns of a loader dropped before it was closed.
        gdk_pixbuf_loader_close(loader.get(), nullptr);
        throw Failure("its icon cannot be read: " + reason);
    }
    GdkPixbuf* image = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (image == nullptr) throw Failure("its icon cannot be read: no image in it");
    // The loader owns its image; the added reference keeps it alive after the loader goes.
    return PixbufPtr(GDK_PIXBUF(g_object_ref(image)));
}

}  // namespace vorlenta
