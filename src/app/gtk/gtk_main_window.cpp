#include "app/gtk/gtk_main_window.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/client_fit.hpp"
#include "app/form_design.hpp"
#include "app/gtk/artwork.hpp"
#include "app/link_address.hpp"
#include "app/oversize_clamp.hpp"
#include "movie/failure.hpp"

namespace vorlenta {

namespace {

// The name of a button's four bitmaps, and its name to a screen reader.
struct ButtonNames {
    const char* artwork;
    const char* accessible;
};

ButtonNames NamesOf(BarButton button) {
    switch (button) {
        case BarButton::Play:
            return {"play", "Play"};
        case BarButton::FullSize:
            return {"fullsize", "Full size"};
        case BarButton::Stop:
            break;
    }
    return {"stop", "Stop"};
}

gboolean PaintPicture(GtkWidget* widget, cairo_t* cr, gpointer picture) {
    static_cast<const ArtworkPicture*>(picture)->PaintStretched(widget, cr);
    return FALSE;
}

GtkWidget* PictureArea(ArtworkPicture& picture) {
    GtkWidget* area = gtk_drawing_area_new();
    g_signal_connect(area, "draw", G_CALLBACK(&PaintPicture), &picture);
    gtk_widget_show(area);
    return area;
}

}  // namespace

GtkMainWindow::GtkMainWindow()
    : backdropPicture_("backdrop", ArtworkPicture::ColourKey::None),
      barPicture_("bar", ArtworkPicture::ColourKey::None),
      icons_(LoadIconImages("vorlenta")),
      window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)),
      bar_{ControlBarHeight, 0} {
    gtk_window_set_title(GTK_WINDOW(window_), "Vorlenta");
    gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
    gtk_window_set_default_size(GTK_WINDOW(window_), FormDesign::ClientWidth,
                                FormDesign::ClientHeight);
    ApplyMinimumSize();
    // Every size the icon has: the window manager and the task bar pick the one they show.
    GList* icons = nullptr;
    for (const PixbufPtr& icon : icons_) {
        icons = g_list_append(icons, icon.get());
    }
    gtk_window_set_icon_list(GTK_WINDOW(window_), icons);
    g_list_free(icons);

    movieArea_ = gtk_overlay_new();
    backdrop_ = PictureArea(backdropPicture_);
    gtk_container_add(GTK_CONTAINER(movieArea_), backdrop_);
    gtk_widget_show(movieArea_);

    buttonGroup_ = gtk_fixed_new();
    for (std::size_t index = 0; index < buttons_.size(); ++index) {
        const ControlBarLayout::Place& place = ControlBarLayout::Buttons[index];
        const ButtonNames names = NamesOf(place.button);
        buttons_[index] =
            std::make_unique<GtkBitmapButton>(names.artwork, names.accessible, [this, place] {
                if (events_.clicked) events_.clicked(place.button);
            });
        gtk_fixed_put(GTK_FIXED(buttonGroup_), buttons_[index]->Widget(), place.left,
                      ControlBarLayout::ButtonTop);
    }
    gtk_widget_show(buttonGroup_);

    barArea_ = gtk_overlay_new();
    barBackdrop_ = PictureArea(barPicture_);
    gtk_container_add(GTK_CONTAINER(barArea_), barBackdrop_);
    gtk_overlay_add_overlay(GTK_OVERLAY(barArea_), buttonGroup_);
    g_signal_connect(barArea_, "get-child-position", G_CALLBACK(&GtkMainWindow::PlaceButtonGroup),
                     this);
    ApplyBar(bar_);

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(column), movieArea_, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(column), barArea_, FALSE, FALSE, 0);
    gtk_widget_show(column);
    gtk_container_add(GTK_CONTAINER(window_), column);

    g_signal_connect(window_, "delete-event", G_CALLBACK(&GtkMainWindow::OnDeleteEvent), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(&GtkMainWindow::OnConfigure), this);
    g_signal_connect_after(window_, "draw", G_CALLBACK(&GtkMainWindow::OnDrawn), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(&GtkMainWindow::OnWindowState),
                     this);
    g_signal_connect(window_, "focus-in-event", G_CALLBACK(&GtkMainWindow::OnFocusIn), this);
}

GtkMainWindow::~GtkMainWindow() {
    if (closeRequest_ != 0) {
        g_source_remove(closeRequest_);
    }
    gdk_event_handler_set([](GdkEvent* event, gpointer) { gtk_main_do_event(event); }, nullptr,
                          nullptr);
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(barArea_, this);
    gtk_widget_destroy(window_);
}

void GtkMainWindow::Show() {
    gtk_widget_show(window_);
}

void GtkMainWindow::CloseNow() {
    if (closed_) {
        return;
    }
    closed_ = true;
    // A signal can end the program while a message box waits for its OK.
    if (openDialog_ != nullptr) {
        gtk_dialog_response(GTK_DIALOG(openDialog_), GTK_RESPONSE_DELETE_EVENT);
    }
    if (events_.destroyed) events_.destroyed();
    gtk_widget_hide(window_);
    Terminate(exit_.Status());
}

void GtkMainWindow::MovieCommand(const std::string& command, const std::string& args) {
    if (!closed_ && events_.movieCommand) {
        events_.movieCommand(command, args);
    }
}

void GtkMainWindow::MovieLink(const std::string& address) {
    if (!closed_ && events_.linkRequested) {
        events_.linkRequested(address);
    }
}

// From the loop, as the window manager's close does: not from inside the engine's own call.
void GtkMainWindow::Close() {
    if (closed_ || closeRequest_ != 0) {
        return;
    }
    closeRequest_ = g_idle_add(
        [](gpointer self) {
            auto* window = static_cast<GtkMainWindow*>(self);
            window->closeRequest_ = 0;
            window->CloseNow();
            return G_SOURCE_REMOVE;
        },
        this);
}

// One line, whatever the movie wrote: its control characters are shown as escapes.
void GtkMainWindow::ReportRefusedExec(const std::string& utf8Program) {
    std::string shown;
    for (const char c : utf8Program) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            shown += escape;
        } else {
            shown += c;
        }
    }
    std::fprintf(stderr,
                 "vorlenta-player: the movie asked to start \"%s\" (FSCommand exec); the player "
                 "never starts a program\n",
                 shown.c_str());
}

void GtkMainWindow::RunLoop() {
    exit_.RunLoop([] { gtk_main(); });
}

void GtkMainWindow::SetCaption(const std::string& utf8Caption) {
    gtk_window_set_title(GTK_WINDOW(window_), utf8Caption.c_str());
}

void GtkMainWindow::FitClientArea(ClientSize size) {
    gtk_window_resize(GTK_WINDOW(window_), std::max(size.width, 1), std::max(size.height, 1));
    if (!gtk_widget_get_mapped(window_)) {
        clientSizeToRecheck_ = size;
    }
}

// The minimum height is the outer one, frame included; GTK's limit is on the client area, so it
// follows the frame once that is known. The width has no minimum of ours: a stage narrower than
// the bar gets a client area of its own width, and the bar is cut off on the right.
void GtkMainWindow::ApplyMinimumSize() {
    GdkGeometry minimum{};
    minimum.min_width = 1;
    minimum.min_height = std::max(FormDesign::MinOuterHeight - frameHeight_, 1);
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &minimum, GDK_HINT_MIN_SIZE);
}

// Before the window is first mapped the window manager's frame is unknown, so start-up fitted the
// client area to the work area without it; now that the frame is known, shrink the window if the
// frame pushes it past the work area, keeping the movie area's aspect ratio, and let a small stage
// have the smaller client area that the outer minimum now allows.
void GtkMainWindow::RecheckClientSizeWithFrame() {
    if (!clientSizeToRecheck_ || frameHeight_ == 0) {
        return;
    }
    const ClientSize asked = *std::exchange(clientSizeToRecheck_, std::nullopt);
    const ClientSize fitting =
        ClampClientToWorkArea(asked, WindowFrame{frameWidth_, frameHeight_}, WorkArea());
    gtk_window_resize(GTK_WINDOW(window_), std::max(fitting.width, 1), std::max(fitting.height, 1));
}

WindowBounds GtkMainWindow::Bounds() const {
    if (placement_) {
        return *placement_;
    }
    GdkWindow* surface = gtk_widget_get_window(window_);
    if (surface != nullptr && gtk_widget_get_mapped(window_)) {
        GdkRectangle frame{};
        gdk_window_get_frame_extents(surface, &frame);
        return {frame.y, frame.x, frame.height, frame.width};
    }
    WindowBounds bounds;
    gtk_window_get_position(GTK_WINDOW(window_), &bounds.left, &bounds.top);
    gtk_window_get_size(GTK_WINDOW(window_), &bounds.width, &bounds.height);
    bounds.width += frameWidth_;
    bounds.height += frameHeight_;
    return bounds;
}

// The window manager moves and sizes the window later; until it has, the placement asked for is
// what Bounds() reports.
void GtkMainWindow::ApplyPlacement() {
    if (!placement_ || !IsWindowed()) {
        return;
    }
    gtk_window_move(GTK_WINDOW(window_), placement_->left, placement_->top);
    gtk_window_resize(GTK_WINDOW(window_), std::max(placement_->width - frameWidth_, 1),
                      std::max(placement_->height - frameHeight_, 1));
}

// Full size is the toolkit's full-screen mode, the form of a borderless maximised window that
// window managers keep above their panels.
void GtkMainWindow::EnterFullScreen() {
    wantFullScreen_ = true;
    gtk_window_fullscreen(GTK_WINDOW(window_));
    ApplyBar({0, bar_.buttonGroupTop});
}

void GtkMainWindow::Restore(const WindowBounds& bounds, const BarLayout& bar) {
    wantFullScreen_ = false;
    gtk_window_unfullscreen(GTK_WINDOW(window_));
    placement_ = bounds;
    ApplyPlacement();
    ApplyBar(bar);
}

void GtkMainWindow::LayOutControlBar() {
    ApplyBar({ControlBarHeight, ControlBarLayout::GroupTop});
}

// No width asked: the bar is as wide as the window, and the buttons are placed as in a bar of at
// least its minimum width, whatever of it the window shows.
void GtkMainWindow::ApplyBar(const BarLayout& bar) {
    bar_ = bar;
    if (bar.height <= 0) {
        gtk_widget_hide(barArea_);
        return;
    }
    gtk_widget_set_size_request(barArea_, -1, bar.height);
    gtk_widget_show(barArea_);
    gtk_widget_queue_resize(barArea_);
}

// pnl2 where the layout puts it in the bar's current width, as big as its buttons.
gboolean GtkMainWindow::PlaceButtonGroup(GtkOverlay* bar, GtkWidget* group, GdkRectangle* place,
                                         gpointer self) {
    const int barWidth = gtk_widget_get_allocated_width(GTK_WIDGET(bar));
    GtkRequisition size{};
    gtk_widget_get_preferred_size(group, nullptr, &size);
    place->x = ControlBarLayout::GroupLeft(ControlBarLayout::BarWidth(barWidth));
    place->y = std::max(static_cast<GtkMainWindow*>(self)->bar_.buttonGroupTop, 0);
    place->width = size.width;
    place->height = size.height;
    return TRUE;
}

// Play can be pressed only while stopped, Stop and Full size only while playing.
void GtkMainWindow::ShowPlaybackState(PlaybackState state) {
    for (std::size_t index = 0; index < buttons_.size(); ++index) {
        const bool isPlay = ControlBarLayout::Buttons[index].button == BarButton::Play;
        buttons_[index]->SetEnabled((state == PlaybackState::Stopped) == isPlay);
    }
}

bool GtkMainWindow::IsShowing() const {
    return !closed_ && gtk_widget_get_visible(window_);
}

ScreenRect GtkMainWindow::WorkArea() const {
    GdkDisplay* display = gtk_widget_get_display(window_);
    GdkWindow* surface = gtk_widget_get_window(window_);
    GdkMonitor* monitor = surface != nullptr ? gdk_display_get_monitor_at_window(display, surface)
                                             : gdk_display_get_primary_monitor(display);
    if (monitor == nullptr) {
        monitor = gdk_display_get_monitor(display, 0);
    }
    GdkRectangle area{};
    if (monitor != nullptr) {
        gdk_monitor_get_workarea(monitor, &area);
    }
    return {area.x, area.y, area.width, area.height};
}

void GtkMainWindow::InstallMessageHook() {
    gdk_event_handler_set(&GtkMainWindow::OnGdkEvent, this, nullptr);
}

void GtkMainWindow::Terminate(int exitStatus) {
    if (exit_.Request(exitStatus)) {
        gtk_main_quit();
    }
}

void GtkMainWindow::ShowError(const std::string& utf8Message) {
    // Once the window is closing there is nobody left to answer a message box.
    if (closed_) {
        return;
    }
    RunMessageBox(GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, utf8Message, {});
}

// Cancel is the default, so that a key the user meant for the movie opens nothing.
bool GtkMainWindow::AskToOpenLink(const std::string& utf8Address) {
    if (closed_) {
        return false;
    }
    return RunMessageBox(GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, LinkQuestion(utf8Address),
                         {{"_Cancel", GTK_RESPONSE_CANCEL}, {"_Open", GTK_RESPONSE_ACCEPT}}) ==
           GTK_RESPONSE_ACCEPT;
}

// GIO hands the address to the desktop's handler for its scheme, or to the portal in a sandbox.
void GtkMainWindow::OpenLink(const std::string& utf8Address) {
    GError* error = nullptr;
    if (!gtk_show_uri_on_window(GTK_WINDOW(window_), utf8Address.c_str(), GDK_CURRENT_TIME,
                                &error)) {
        std::string message = "cannot open " + utf8Address + ": " + error->message;
        g_error_free(error);
        throw Failure(message);
    }
}

// The box titled as the window, modal over it while it shows; with `buttons` added after the
// kind's own, the first of them the default.
int GtkMainWindow::RunMessageBox(GtkMessageType type, GtkButtonsType standardButtons,
                                 const std::string& utf8Text,
                                 std::initializer_list<std::pair<const char*, int>> buttons) {
    GtkWindow* parent = gtk_widget_get_visible(window_) ? GTK_WINDOW(window_) : nullptr;
    GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type, standardButtons,
                                               "%s", utf8Text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), gtk_window_get_title(GTK_WINDOW(window_)));
    for (const auto& [label, response] : buttons) {
        gtk_dialog_add_button(GTK_DIALOG(dialog), label, response);
    }
    if (buttons.size() > 0) {
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), buttons.begin()->second);
    }
    GtkWidget* outerDialog = std::exchange(openDialog_, dialog);
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    openDialog_ = outerDialog;
    gtk_widget_destroy(dialog);
    // A close that came while this box was open ends the one beneath it as well.
    if (closed_ && outerDialog != nullptr) {
        gtk_dialog_response(GTK_DIALOG(outerDialog), GTK_RESPONSE_DELETE_EVENT);
    }
    return closed_ ? GTK_RESPONSE_DELETE_EVENT : response;
}

// Every event of the process passes here before GTK delivers it, whichever widget it is for;
// the hook only looks, and the event always goes on to its widget.
void GtkMainWindow::OnGdkEvent(GdkEvent* event, gpointer self) {
    auto* window = static_cast<GtkMainWindow*>(self);
    QueuedMessage message;
    if (event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE) {
        message.kind = event->type == GDK_KEY_PRESS ? MessageKind::KeyDown : MessageKind::KeyUp;
        message.virtualKey = event->key.keyval == GDK_KEY_Escape ? VirtualKeyEscape : 0;
    } else if (event->type == GDK_2BUTTON_PRESS && event->button.button == GDK_BUTTON_PRIMARY) {
        message.kind = MessageKind::LeftButtonDoubleClick;
    }
    if (message.kind != MessageKind::Other && window->events_.queued) {
        window->events_.queued(message);
    }
    gtk_main_do_event(event);
}

gboolean GtkMainWindow::OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkMainWindow*>(self)->CloseNow();
    return TRUE;
}

gboolean GtkMainWindow::OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
    auto* window = static_cast<GtkMainWindow*>(self);
    if (window->IsWindowed()) {
        GdkRectangle frame{};
        gdk_window_get_frame_extents(event->window, &frame);
        window->frameWidth_ = std::max(frame.width - event->width, 0);
        const int frameHeight = std::max(frame.height - event->height, 0);
        if (frameHeight != std::exchange(window->frameHeight_, frameHeight)) {
            window->ApplyMinimumSize();
        }
        window->RecheckClientSizeWithFrame();
        window->placement_.reset();
    }
    const ClientSize size{event->width, event->height};
    if (size != window->lastClientSize_) {
        window->lastClientSize_ = size;
        if (window->events_.resized) {
            window->events_.resized();
        }
    }
    return FALSE;
}

gboolean GtkMainWindow::OnDrawn(GtkWidget*, cairo_t*, gpointer self) {
    auto* window = static_cast<GtkMainWindow*>(self);
    if (window->onFirstDrawn_) {
        // After this paint has reached the screen, not in the middle of it.
        g_idle_add(
            [](gpointer self) {
                auto* window = static_cast<GtkMainWindow*>(self);
                // Every paint before the first of these ran queued one; only that first acts.
                if (auto action = std::exchange(window->onFirstDrawn_, nullptr)) {
                    action();
                }
                return G_SOURCE_REMOVE;
            },
            window);
    }
    return FALSE;
}

void GtkMainWindow::WhenFirstDrawn(std::function<void()> action) {
    onFirstDrawn_ = std::move(action);
}

void GtkMainWindow::ShowMovieView(GtkWidget* view) {
    gtk_overlay_add_overlay(GTK_OVERLAY(movieArea_), view);
    gtk_widget_show(view);
    gtk_widget_grab_focus(view);
}

gboolean GtkMainWindow::OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer self) {
    auto* window = static_cast<GtkMainWindow*>(self);
    if (window->events_.focused) {
        window->events_.focused();
    }
    return FALSE;
}

gboolean GtkMainWindow::OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    auto* window = static_cast<GtkMainWindow*>(self);
    if ((event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) == 0) {
        return FALSE;
    }
    window->isFullScreen_ = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    if (window->IsWindowed()) {
        window->ApplyPlacement();
    }
    return FALSE;
}

}  // namespace vorlenta
