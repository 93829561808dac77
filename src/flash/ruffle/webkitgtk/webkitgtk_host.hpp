#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "flash/ruffle/ruffle_page.hpp"
#include "flash/ruffle/webkitgtk/ruffle_engine.hpp"
#include "movie/native_path.hpp"

namespace vorlenta {

// The Ruffle engine on a page of our own in a WebKitGTK view. A private URI scheme serves that
// page, Ruffle's embedded files and the current movie, and nothing else.
class WebKitGtkHost final : public RuffleEngine {
public:
    // Sets the engine up and opens the page; what the player asks before the page is ready
    // waits for it. onEngineFailure hears when the engine cannot run the page or stops.
    explicit WebKitGtkHost(EngineFailure onEngineFailure);
    ~WebKitGtkHost() override;
    WebKitGtkHost(const WebKitGtkHost&) = delete;
    WebKitGtkHost& operator=(const WebKitGtkHost&) = delete;

    GtkWidget* Widget() const override { return GTK_WIDGET(view_); }
    void OnMovieCommand(MovieCommandHandler handler) override;

    void SetMovie(const NativePath& movie) override;
    void Stop() override;
    void SetVisible(bool visible) override;
    bool IsVisible() const override;
    void Focus() override;
    void SetScaleMode(ScaleMode mode) override;
    void SetMenu(bool full) override;

private:
    static void OnSchemeRequest(WebKitURISchemeRequest* request, gpointer self);
    static void OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                gpointer self);
    static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                 gpointer self);
    static void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                       gpointer self);

    static gboolean OnStartupStalled(gpointer self);

    void Serve(WebKitURISchemeRequest* request) const;
    void ServeMovie(WebKitURISchemeRequest* request) const;
    void RunOnPage(const std::string& script);
    void ReportEngineFailure(const std::string& utf8Message);
    void HearStartupStep(std::string_view step);
    void WatchStartup();
    void OpenPageAfresh();
    void StopWatchingStartup();
    bool ViewCanShowFrames() const;

    EngineFailure onEngineFailure_;
    WebKitWebContext* context_ = nullptr;
    WebKitUserContentManager* contentManager_ = nullptr;
    WebKitWebView* view_ = nullptr;
    RufflePage page_;
    bool engineFailed_ = false;
    // The timer that catches a movie's start that stalls, and how often the page was opened
    // afresh since the player asked for the movie.
    guint startupWatch_ = 0;
    int restarts_ = 0;
};

}  // namespace vorlenta
