#include "app/gtk/gtk_bitmap_button.hpp"

#include <utility>

namespace vorlenta {
namespace {

// The theme draws nothing of its own but the focus outline, inside the face, and only once the
// keyboard has been used.
constexpr char FaceOnlyStyle[] =
    "button { padding: 0; margin: 0; border: none; border-radius: 0; background: none;"
    " box-shadow: none; min-width: 0; min-height: 0; outline-offset: -3px; }";

void ShowFaceOnly(GtkWidget* button) {
    GtkCssProvider* style = gtk_css_provider_new();
    gtk_css_provider_load_from_data(style, FaceOnlyStyle, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(button), GTK_STYLE_PROVIDER(style),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(style);
}

}  // namespace

GtkBitmapButton::GtkBitmapButton(const std::string& artwork, const std::string& accessibleName,
                                 std::function<void()> onClick)
    : onClick_(std::move(onClick)),
      up_(artwork + "_up", ArtworkPicture::ColourKey::Olive),
      down_(artwork + "_down", ArtworkPicture::ColourKey::Olive),
      hot_(artwork + "_hot", ArtworkPicture::ColourKey::Olive),
      disabled_(artwork + "_disabled", ArtworkPicture::ColourKey::Olive),
      button_(gtk_button_new()) {
    g_object_ref_sink(button_);
    ShowFaceOnly(button_);
    gtk_widget_set_focus_on_click(button_, FALSE);
    gtk_widget_set_size_request(button_, up_.Width(), up_.Height());
    atk_object_set_name(gtk_widget_get_accessible(button_), accessibleName.c_str());
    g_signal_connect(button_, "draw", G_CALLBACK(&GtkBitmapButton::OnDraw), this);
    g_signal_connect(button_, "clicked", G_CALLBACK(&GtkBitmapButton::OnClicked), this);
    gtk_widget_show(button_);
}

GtkBitmapButton::~GtkBitmapButton() {
    g_signal_handlers_disconnect_by_data(button_, this);
    g_object_unref(button_);
}

void GtkBitmapButton::SetEnabled(bool enabled) {
    gtk_widget_set_sensitive(button_, enabled);
}

// The button is Active while pressed with the pointer over it, or while a key presses it.
const ArtworkPicture& GtkBitmapButton::CurrentFace() const {
    const GtkStateFlags state = gtk_widget_get_state_flags(button_);
    if ((state & GTK_STATE_FLAG_INSENSITIVE) != 0) {
        return disabled_;
    }
    if ((state & GTK_STATE_FLAG_ACTIVE) != 0) {
        return down_;
    }
    return (state & GTK_STATE_FLAG_PRELIGHT) != 0 ? hot_ : up_;
}

// Before the button's own drawing, which adds only the focus outline over the face.
gboolean GtkBitmapButton::OnDraw(GtkWidget* button, cairo_t* cr, gpointer self) {
    static_cast<GtkBitmapButton*>(self)->CurrentFace().Paint(button, cr);
    return FALSE;
}

void GtkBitmapButton::OnClicked(GtkButton*, gpointer self) {
    static_cast<GtkBitmapButton*>(self)->onClick_();
}

}  // namespace vorlenta
