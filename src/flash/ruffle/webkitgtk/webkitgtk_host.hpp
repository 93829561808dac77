#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "flash/ruffle/ruffle_control.hpp"
#include "flash/ruffle/webkitgtk/ruffle_engine.hpp"

namespace vorlenta {

// The Ruffle engine on a page of our own in a WebKitGTK view. A private URI scheme serves that
// page, Ruffle's embedded files, and the control's current movie with its content, and nothing
// else. It watches
// each movie's start and opens the page afresh when a start stalls.
class WebKitGtkHost final : public RuffleEngine {
public:
    // Sets the engine up, attaches it to `control` and opens the page. onEngineFailure hears
    // when the engine cannot run the page or stops.
    WebKitGtkHost(RuffleControl& control, EngineFailure onEngineFailure);
    ~WebKitGtkHost() override;
    WebKitGtkHost(const WebKitGtkHost&) = delete;
    WebKitGtkHost& operator=(const WebKitGtkHost&) = delete;

    GtkWidget* Widget() const override { return GTK_WIDGET(view_); }

    void RunScript(const std::string& script) override;
    void RestartPage() override;
    void FocusView() override;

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
    void ServeContent(WebKitURISchemeRequest* request, std::string_view encodedPath) const;
    void ServeMovie(WebKitURISchemeRequest* request) const;
    void ReportEngineFailure(const std::string& utf8Message);
    void HearMovieAsked(bool loading);
    void HearStartupStep(std::string_view step);
    void WatchStartup();
    void StopWatchingStartup();
    bool ViewCanShowFrames() const;

    RuffleControl& control_;
    EngineFailure onEngineFailure_;
    WebKitWebContext* context_ = nullptr;
    WebKitUserContentManager* contentManager_ = nullptr;
    WebKitWebView* view_ = nullptr;
    bool engineFailed_ = false;
    // The timer that catches a movie's start that stalls, and how often the page was opened
    // afresh since the player asked for the movie.
    guint startupWatch_ = 0;
    int restarts_ = 0;
};

}  // namespace vorlenta
