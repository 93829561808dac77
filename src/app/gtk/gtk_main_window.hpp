#pragma once

#include <gtk/gtk.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/control_bar_layout.hpp"
#include "app/exit_request.hpp"
#include "app/form_events.hpp"
#include "app/gtk/artwork.hpp"
#include "app/gtk/gtk_bitmap_button.hpp"
#include "app/main_window.hpp"

namespace vorlenta {

// MainForm on GTK 3: the movie area (the backdrop Image1, the playback view over it) above
// the control bar pnl1, whose button group pnl2 keeps its centre as ControlBarLayout places it.
class GtkMainWindow final : public MainWindow {
public:
    GtkMainWindow();
    ~GtkMainWindow() override;
    GtkMainWindow(const GtkMainWindow&) = delete;
    GtkMainWindow& operator=(const GtkMainWindow&) = delete;

    // What the window reports; set before the controller starts.
    void SetEvents(FormEvents events) { events_ = std::move(events); }
    void Show();
    // Runs once, soon after the window has first been painted.
    void WhenFirstDrawn(std::function<void()> action);
    // The movie's own icon in place of the player's, every size scaled from it.
    void ShowOwnIcon(GdkPixbuf* icon) { gtk_window_set_icon(GTK_WINDOW(window_), icon); }
    // The playback view goes over the backdrop.
    void ShowMovieView(GtkWidget* view);
    // Ends the program as closing the window does: FormDestroy runs once, the loop ends.
    void CloseNow();
    // The movie's FSCommand, for the controller while the window is open.
    void MovieCommand(const std::string& command, const std::string& args);
    // A link the movie asks to open, for the controller while the window is open.
    void MovieLink(const std::string& address);
    void RunLoop();
    int ExitStatus() const { return exit_.Status(); }

    void LayOutControlBar() override;
    WindowFrame Frame() const override { return {frameWidth_, frameHeight_}; }
    ScreenRect WorkArea() const override;
    void FitClientArea(ClientSize size) override;
    void SetCaption(const std::string& utf8Caption) override;
    void ShowPlaybackState(PlaybackState state) override;
    bool IsShowing() const override;

    WindowBounds Bounds() const override;
    BarLayout Bar() const override { return bar_; }
    void EnterFullScreen() override;
    void Restore(const WindowBounds& bounds, const BarLayout& bar) override;

    void InstallMessageHook() override;
    void Terminate(int exitStatus) override;
    void ShowError(const std::string& utf8Message) override;
    void Close() override;
    void ReportRefusedExec(const std::string& utf8Program) override;
    bool AskToOpenLink(const std::string& utf8Address) override;
    void OpenLink(const std::string& utf8Address) override;

private:
    static void OnGdkEvent(GdkEvent* event, gpointer self);
    static gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self);
    static gboolean OnDrawn(GtkWidget*, cairo_t*, gpointer self);
    static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self);
    static gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer self);
    static gboolean PlaceButtonGroup(GtkOverlay*, GtkWidget* group, GdkRectangle* place,
                                     gpointer self);

    bool IsWindowed() const { return !wantFullScreen_ && !isFullScreen_; }
    void ApplyBar(const BarLayout& bar);
    void ApplyPlacement();
    void ApplyMinimumSize();
    void RecheckClientSizeWithFrame();
    // Shows a message box until it is answered, or the window closes (GTK_RESPONSE_DELETE_EVENT).
    int RunMessageBox(GtkMessageType type, GtkButtonsType standardButtons,
                      const std::string& utf8Text,
                      std::initializer_list<std::pair<const char*, int>> buttons);

    FormEvents events_;
    // Read before the window is made, so that a missing bitmap leaves no window behind.
    ArtworkPicture backdropPicture_;
    ArtworkPicture barPicture_;
    std::vector<PixbufPtr> icons_;
    GtkWidget* window_;
    GtkWidget* movieArea_;
    GtkWidget* backdrop_;
    GtkWidget* barArea_;
    GtkWidget* barBackdrop_;
    GtkWidget* buttonGroup_;
    // In the order of ControlBarLayout::Buttons.
    std::array<std::unique_ptr<GtkBitmapButton>, ControlBarLayout::Buttons.size()> buttons_;

    BarLayout bar_;
    bool wantFullScreen_ = false;
    bool isFullScreen_ = false;
    // The outer bounds to restore; while the window is (or is becoming) full screen they wait
    // for it to be windowed again.
    std::optional<WindowBounds> placement_;
    // How much the window manager's frame adds to the client area, measured while windowed.
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    // The client size start-up asked for, until the frame is known and it has been checked
    // against the work area with it.
    std::optional<ClientSize> clientSizeToRecheck_;
    ClientSize lastClientSize_;
    std::function<void()> onFirstDrawn_;
    // The message box on screen, if any: closing the window must not wait for its OK.
    GtkWidget* openDialog_ = nullptr;
    bool closed_ = false;
    // The idle source that closes the window as asked, while it waits.
    guint closeRequest_ = 0;
    ExitRequest exit_;
};

}  // namespace vorlenta
