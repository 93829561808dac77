#include "app/gtk/gtk_bitmap_button.hpp"

#include <utility>

namespace vorlenta {

GtkBitmapButton::GtkBitmapButton(const std::string& name, std::function<void()> onClick)
    : onClick_(std::move(onClick)),
      up_(name + "_up", ArtworkPicture::ColourKey::Olive),
      down_(name + "_down", ArtworkPicture::ColourKey::Olive),
      hot_(name + "_hot", ArtworkPicture::ColourKey::Olive),
      disabled_(name + "_disabled", ArtworkPicture::ColourKey::Olive),
      area_(gtk_drawing_area_new()) {
    g_object_ref_sink(area_);
    gtk_widget_set_size_request(area_, up_.Width(), up_.Height());
    gtk_widget_add_events(area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                     GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
    g_signal_connect(area_, "draw", G_CALLBACK(&GtkBitmapButton::OnDraw), this);
    g_signal_connect(area_, "enter-notify-event", G_CALLBACK(&GtkBitmapButton::OnCrossing), this);
    g_signal_connect(area_, "leave-notify-event", G_CALLBACK(&GtkBitmapButton::OnCrossing), this);
    g_signal_connect(area_, "button-press-event", G_CALLBACK(&GtkBitmapButton::OnPress), this);
    g_signal_connect(area_, "button-release-event", G_CALLBACK(&GtkBitmapButton::OnRelease), this);
    gtk_widget_show(area_);
}

GtkBitmapButton::~GtkBitmapButton() {
    g_signal_handlers_disconnect_by_data(area_, this);
    g_object_unref(area_);
}

void GtkBitmapButton::SetEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    pressed_ = false;
    gtk_widget_queue_draw(area_);
}

const ArtworkPicture& GtkBitmapButton::CurrentFace() const {
    if (!enabled_) {
        return disabled_;
    }
    if (pressed_ && pointerInside_) {
        return down_;
    }
    return pointerInside_ ? hot_ : up_;
}

gboolean GtkBitmapButton::OnDraw(GtkWidget* area, cairo_t* cr, gpointer self) {
    static_cast<GtkBitmapButton*>(self)->CurrentFace().Paint(area, cr);
    return TRUE;
}

gboolean GtkBitmapButton::OnCrossing(GtkWidget*, GdkEventCrossing* event, gpointer self) {
    auto* button = static_cast<GtkBitmapButton*>(self);
    button->pointerInside_ = event->type == GDK_ENTER_NOTIFY;
    gtk_widget_queue_draw(button->area_);
    return FALSE;
}

gboolean GtkBitmapButton::OnPress(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto* button = static_cast<GtkBitmapButton*>(self);
    // The second press of a double-click also arrives as a plain press; the extra
    // double-click event is not a press of its own.
    if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY ||
        !button->enabled_) {
        return FALSE;
    }
    button->pressed_ = true;
    gtk_widget_queue_draw(button->area_);
    return TRUE;
}

gboolean GtkBitmapButton::OnRelease(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto* button = static_cast<GtkBitmapButton*>(self);
    if (event->button != GDK_BUTTON_PRIMARY || !button->pressed_) {
        return FALSE;
    }
    button->pressed_ = false;
    gtk_widget_queue_draw(button->area_);
    if (button->enabled_ && button->pointerInside_) {
        button->onClick_();
    }
    return TRUE;
}

}  // namespace vorlenta
