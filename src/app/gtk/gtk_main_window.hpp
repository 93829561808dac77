#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/gtk/bitmap_button.hpp"
#include "app/main_window.hpp"

namespace vorlenta {

class TMainForm;

// MainForm on GTK 3: the movie area (the backdrop Image1, the playback view over it) above
// the control bar pnl1, whose button group pnl2 keeps its centre.
class GtkMainWindow final : public MainWindow {
public:
    GtkMainWindow();
    ~GtkMainWindow() override;
    GtkMainWindow(const GtkMainWindow&) = delete;
    GtkMainWindow& operator=(const GtkMainWindow&) = delete;

    // The controller whose handlers the window's events reach; set before it starts.
    void Attach(TMainForm& form) { form_ = &form; }
    void Show();
    // Runs once, soon after the window has first been painted.
    void WhenFirstDrawn(std::function<void()> action);
    // The playback view goes over the backdrop.
    void ShowMovieView(GtkWidget* view);
    // Ends the program as closing the window does: FormDestroy runs once, the loop ends.
    void Close();
    void RunLoop();
    int ExitStatus() const { return exitStatus_; }

    void SetCaption(const std::string& utf8Caption) override;
    ClientSize GetClientSize() const override;
    void SetClientSize(ClientSize size) override;

    WindowBounds Bounds() const override;
    void SetTop(int top) override;
    void SetLeft(int left) override;
    void SetHeight(int height) override;
    void SetWidth(int width) override;

    void SetWindowState(WindowState state) override;
    void SetBorderStyle(BorderStyle style) override;
    void EnableDoubleBuffering() override;

    int BarHeight() const override { return barHeight_; }
    void SetBarHeight(int height) override;
    void EnableBarDoubleBuffering() override;
    int ButtonGroupTop() const override { return buttonGroupTop_; }
    void SetButtonGroupTop(int top) override;

    void SetButtonEnabled(BarButton button, bool enabled) override;
    bool IsButtonEnabled(BarButton button) const override;

    bool IsShowing() const override;
    ScreenRect WorkArea() const override;

    void InstallMessageHook() override;
    void Terminate(int exitStatus) override;
    void ShowError(const std::string& utf8Message) override;

private:
    static void OnGdkEvent(GdkEvent* event, gpointer self);
    static gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self);
    static gboolean OnDrawn(GtkWidget*, cairo_t*, gpointer self);
    static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self);

    template <class Handler>
    void Dispatch(Handler&& handler);
    BitmapButton& Button(BarButton button) const;
    bool IsWindowed() const { return !wantFullScreen_ && !isFullScreen_; }
    void ApplyPlacement();
    void ApplyMinimumSize();
    void RecheckClientSizeWithFrame();

    TMainForm* form_ = nullptr;
    GtkWidget* window_;
    GtkWidget* movieArea_;
    GtkWidget* backdrop_;
    GtkWidget* bar_;
    GtkWidget* barBackdrop_;
    GtkWidget* buttonGroup_;
    GdkPixbuf* backdropPicture_;
    GdkPixbuf* barPicture_;
    std::unique_ptr<BitmapButton> play_;
    std::unique_ptr<BitmapButton> fullSize_;
    std::unique_ptr<BitmapButton> stop_;

    int barHeight_;
    int buttonGroupTop_;
    bool wantFullScreen_ = false;
    bool isFullScreen_ = false;
    bool decorated_ = true;
    // The outer bounds asked for; while the window is (or is becoming) full screen they wait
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
    bool loopRunning_ = false;
    bool terminateRequested_ = false;
    int exitStatus_ = 0;
};

}  // namespace vorlenta
