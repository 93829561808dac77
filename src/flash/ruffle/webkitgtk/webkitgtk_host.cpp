#include "flash/ruffle/webkitgtk/webkitgtk_host.hpp"

#include <cstddef>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "flash/ruffle/movie_content.hpp"
#include "flash/ruffle/page_files.hpp"
#include "flash/ruffle/web_language.hpp"

namespace vorlenta {

namespace {

constexpr const char* Scheme = "vorlenta";
constexpr const char* PageHost = "player";
constexpr const char* PageUri = "vorlenta://player/index.html";
constexpr const char* ResourceFolder = "/vorlenta/web";
constexpr const char* MessageChannel = "vorlenta";

void Refuse(WebKitURISchemeRequest* request) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not served");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

// With a real Content-Type header, not only the content type the engine sniffs by: without it the
// page's fetch sees no type, and WebAssembly.compileStreaming refuses the engine.
void Respond(WebKitURISchemeRequest* request, GInputStream* stream, gint64 length,
             const char* mimeType) {
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
    webkit_uri_scheme_response_set_content_type(response, mimeType);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", mimeType);
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

// On a loaded machine a start now and then never got past making Ruffle's instance (a bare Ruffle
// view did it too): the wgpu renderer panicked on a shader it found invalid for a scalar width of
// 57, a width no shader has, as if the web engine ran Ruffle's WebAssembly wrongly now and then;
// the instance never came, and the page waited for good. Whatever else may stall a start, a step
// that has not come this long after the one before counts as stalled, far longer than any start
// takes even on a busy machine: the page starts once more in a new web process, and when that
// stalls too the player says so.
constexpr guint StartupStallSeconds = 20;
constexpr int RestartsOnStall = 1;

// With VORLENTA_STARTUP_TRACE set, each step of a movie's start goes to stderr with the monotonic
// clock's time, in milliseconds, for the launch benchmark to set beside what it measures.
const bool TracingStartup = g_getenv("VORLENTA_STARTUP_TRACE") != nullptr;

void TraceStartup(std::string_view step) {
    if (TracingStartup) {
        g_printerr("startup_%.*s_ms %.1f\n", static_cast<int>(step.size()), step.data(),
                   static_cast<double>(g_get_monotonic_time()) / 1000.0);
    }
}

// WebKit starts its web processes through these programs when its sandbox is on; without them,
// no web process would start at all.
bool WebKitCanSandbox() {
    for (const char* program : {"bwrap", "xdg-dbus-proxy"}) {
        gchar* found = g_find_program_in_path(program);
        if (found == nullptr) {
            return false;
        }
        g_free(found);
    }
    return true;
}

// Ruffle fails with an invalid language tag when the locale is "C", so the engine always gets
// one: the user's own language, else English.
std::vector<std::string> PreferredLanguages() {
    std::vector<std::string> languages;
    for (const gchar* const* name = g_get_language_names(); *name != nullptr; ++name) {
        if (std::optional<std::string> tag = LanguageTagOfLocale(*name)) {
            languages.push_back(std::move(*tag));
        }
    }
    if (languages.empty()) {
        languages.emplace_back("en-US");
    }
    return languages;
}

}  // namespace

// The shortcuts the page forwards are left alone: the window's event hook already sees every key
// and click of the process, the view's included, and taking them twice would act twice.
WebKitGtkHost::WebKitGtkHost(RuffleControl& control, EngineFailure onEngineFailure)
    : control_(control), onEngineFailure_(std::move(onEngineFailure)) {
    TraceStartup("host");

    // Ephemeral: the engine keeps no cache, cookies or storage on disk.
    context_ = webkit_web_context_new_ephemeral();
    // The movie runs in WebKit's sandbox where WebKit can make one (it runs its web processes
    // under bubblewrap, and reaches the session bus through xdg-dbus-proxy): they see the
    // system's libraries and fonts, the display and the sound server, and none of the user's
    // files. No folder of ours is added: the movie comes through our scheme, from this process.
    const bool sandboxed = WebKitCanSandbox();
    if (!sandboxed) {
        g_printerr(
            "vorlenta-player: the movie runs without WebKit's sandbox, which needs bwrap "
            "and xdg-dbus-proxy (Debian: bubblewrap, xdg-dbus-proxy)\n");
    }
    webkit_web_context_set_sandbox_enabled(context_, sandboxed);
    webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

    const std::vector<std::string> languages = PreferredLanguages();
    std::vector<const gchar*> languageList;
    for (const std::string& language : languages) {
        languageList.push_back(language.c_str());
    }
    languageList.push_back(nullptr);
    webkit_web_context_set_preferred_languages(context_, languageList.data());

    // Secure and CORS-enabled, so that Ruffle may import its modules and fetch its engine and
    // the movie from the page's own origin.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    webkit_security_manager_register_uri_scheme_as_secure(security, Scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, Scheme);
    webkit_web_context_register_uri_scheme(context_, Scheme, &WebKitGtkHost::OnSchemeRequest, this,
                                           nullptr);

    contentManager_ = webkit_user_content_manager_new();
    g_signal_connect(contentManager_, "script-message-received::vorlenta",
                     G_CALLBACK(&WebKitGtkHost::OnScriptMessage), this);
    webkit_user_content_manager_register_script_message_handler(contentManager_, MessageChannel);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
    webkit_settings_set_enable_webgl(settings, TRUE);
    webkit_settings_set_enable_webaudio(settings, TRUE);
    webkit_settings_set_enable_page_cache(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);

    // A player plays the movie's sound as it starts. WebKit keeps every AudioContext suspended
    // until the user's first gesture unless the view allows autoplay, which only website policies
    // given as the view is made do: the setting for media playback leaves audio contexts alone.
    WebKitWebsitePolicies* policies =
        webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_,
                                         "user-content-manager", contentManager_, "settings",
                                         settings, "website-policies", policies, nullptr));
    g_object_unref(policies);
    g_object_unref(settings);
    g_object_ref_sink(view_);

    // A movie reads from any server, as in the projector, where no cross-origin rule applied:
    // ordinary servers send no CORS headers, so the page's origin may read every http(s)
    // answer. Only that: the page's own scheme still serves nothing but the page and the movie.
    const gchar* const anyServer[] = {"http://*/*", "https://*/*", nullptr};
    webkit_web_view_set_cors_allowlist(view_, anyServer);

    // Transparent: with no movie, or before a movie's first frame, the backdrop behind shows.
    const GdkRGBA transparent{0, 0, 0, 0};
    webkit_web_view_set_background_color(view_, &transparent);

    g_signal_connect(view_, "decide-policy", G_CALLBACK(&WebKitGtkHost::OnDecidePolicy), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(&WebKitGtkHost::OnLoadFailed), this);
    g_signal_connect(view_, "web-process-terminated",
                     G_CALLBACK(&WebKitGtkHost::OnWebProcessTerminated), this);
    // The engine's own menu (Back, Reload...) has no place in a player; the movie's menu is
    // drawn by Ruffle inside the page.
    g_signal_connect(view_, "context-menu", G_CALLBACK(+[](WebKitWebView*) { return TRUE; }),
                     nullptr);

    control_.OnStartupStep([this](std::string_view step) { HearStartupStep(step); });
    control_.OnMovieAsked([this](bool loading) { HearMovieAsked(loading); });
    // No stall: Ruffle has given up on the movie. Its wgpu renderer can die now and then as the
    // engine instance is built (as with the stalls above), so the movie gets one more start on
    // a page opened afresh, seconds later; a movie it gives up on again is damaged.
    control_.OnMovieFailed([this](const std::string& reason) {
        TraceStartup("failed");
        if (restarts_ < RestartsOnStall) {
            ++restarts_;
            control_.RestartPage();
            WatchStartup();
            return;
        }
        StopWatchingStartup();
        ReportEngineFailure(UnplayableMovieMessage(reason));
    });
    control_.Attach(*this);
    // A movie asked for before the engine was there starts with the page.
    if (!control_.Movie().empty()) {
        WatchStartup();
    }
    webkit_web_view_load_uri(view_, PageUri);
}

WebKitGtkHost::~WebKitGtkHost() {
    control_.Detach();
    control_.OnStartupStep({});
    control_.OnMovieAsked({});
    control_.OnMovieFailed({});
    StopWatchingStartup();
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(contentManager_, this);
    // The context, and with it the scheme handler that points here, goes with the last
    // reference; no request can be dispatched before that, since the loop does not run here.
    g_object_unref(view_);
    g_object_unref(contentManager_);
    g_object_unref(context_);
}

void WebKitGtkHost::HearMovieAsked(bool loading) {
    if (loading) {
        restarts_ = 0;
        WatchStartup();
    } else {
        StopWatchingStartup();
    }
}

void WebKitGtkHost::HearStartupStep(std::string_view step) {
    TraceStartup(step);
    if (startupWatch_ == 0) {
        return;
    }
    if (step == "frame") {
        StopWatchingStartup();
    } else {
        WatchStartup();
    }
}

void WebKitGtkHost::WatchStartup() {
    StopWatchingStartup();
    startupWatch_ =
        g_timeout_add_seconds(StartupStallSeconds, &WebKitGtkHost::OnStartupStalled, this);
}

void WebKitGtkHost::StopWatchingStartup() {
    if (startupWatch_ != 0) {
        g_source_remove(startupWatch_);
        startupWatch_ = 0;
    }
}

gboolean WebKitGtkHost::OnStartupStalled(gpointer self) {
    auto* host = static_cast<WebKitGtkHost*>(self);
    host->startupWatch_ = 0;
    // A page nobody can see draws no frames: a window minimised during the start has not
    // stalled, and its start is watched on until it can show.
    if (!host->ViewCanShowFrames()) {
        host->WatchStartup();
        return G_SOURCE_REMOVE;
    }
    TraceStartup("stalled");
    if (host->restarts_ == RestartsOnStall) {
        // Ended, so that a process stuck for good does not outlive the player.
        webkit_web_view_terminate_web_process(host->view_);
        host->ReportEngineFailure(
            "The web engine that plays the movie did not show it, though it was started twice. "
            "Start the player again.");
        return G_SOURCE_REMOVE;
    }
    ++host->restarts_;
    host->control_.RestartPage();
    host->WatchStartup();
    return G_SOURCE_REMOVE;
}

// Not a reload in the same page: the page loads one movie after the other, so a new load would
// wait behind the engine's stalled one, and a web process that is stuck itself runs no script.
// WebKit ends the old process, unless it is stuck before it has reported to WebKit at all: that
// one is only dropped (killing it from here would make WebKit abort the player), and it ends
// itself once it can run and finds its player gone.
void WebKitGtkHost::RestartPage() {
    webkit_web_view_terminate_web_process(view_);
    webkit_web_view_load_uri(view_, PageUri);
}

bool WebKitGtkHost::ViewCanShowFrames() const {
    GtkWidget* view = GTK_WIDGET(view_);
    GdkWindow* window = gtk_widget_get_window(view);
    if (window == nullptr || !gtk_widget_is_drawable(view)) {
        return false;
    }
    const GdkWindowState state = gdk_window_get_state(gdk_window_get_toplevel(window));
    return (state & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_WITHDRAWN)) == 0 &&
           gdk_window_is_viewable(window);
}

void WebKitGtkHost::FocusView() {
    gtk_widget_grab_focus(Widget());
}

void WebKitGtkHost::RunScript(const std::string& script) {
    webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

void WebKitGtkHost::ReportEngineFailure(const std::string& utf8Message) {
    if (engineFailed_) {
        return;
    }
    engineFailed_ = true;
    onEngineFailure_(utf8Message);
}

void WebKitGtkHost::OnSchemeRequest(WebKitURISchemeRequest* request, gpointer self) {
    static_cast<const WebKitGtkHost*>(self)->Serve(request);
}

void WebKitGtkHost::Serve(WebKitURISchemeRequest* request) const {
    // Encoded: the content's paths are decoded part by part, so that an encoded separator or dot
    // stays inside its part and is refused there.
    GUri* uri =
        g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
    const bool ourHost = uri != nullptr && g_strcmp0(g_uri_get_host(uri), PageHost) == 0;
    const std::string path = uri != nullptr ? g_uri_get_path(uri) : "";
    if (uri != nullptr) {
        g_uri_unref(uri);
    }
    if (!ourHost) {
        Refuse(request);
        return;
    }
    if (std::string_view(path).starts_with(ContentFolderOnPage)) {
        ServeContent(request, std::string_view(path).substr(ContentFolderOnPage.size()));
        return;
    }
    if (!IsPlainPagePath(path)) {
        Refuse(request);
        return;
    }
    // A stream that inflates as the engine reads it, so that the engine's 14 MB are never
    // inflated at once here, and the page compiles the first bytes while the rest follow.
    const std::string resource = ResourceFolder + path;
    gsize size = 0;
    GInputStream* stream =
        g_resources_get_info(resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &size, nullptr,
                             nullptr)
            ? g_resources_open_stream(resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr)
            : nullptr;
    if (stream == nullptr) {
        Refuse(request);
        return;
    }
    Respond(request, stream, static_cast<gint64>(size), MimeTypeOf(path));
    g_object_unref(stream);
}

void WebKitGtkHost::ServeContent(WebKitURISchemeRequest* request,
                                 std::string_view encodedPath) const {
    ContentAnswer answer;
    try {
        answer = control_.Content().Find(encodedPath);
    } catch (const std::exception& error) {
        GError* failure = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, error.what());
        webkit_uri_scheme_request_finish_error(request, failure);
        g_error_free(failure);
        return;
    }
    switch (answer.kind) {
        case ContentAnswer::Kind::Movie:
            ServeMovie(request);
            return;
        case ContentAnswer::Kind::File: {
            const auto size = static_cast<gint64>(answer.bytes.size());
            auto* held = new std::vector<std::byte>(std::move(answer.bytes));
            GBytes* bytes = g_bytes_new_with_free_func(
                held->data(), held->size(),
                [](gpointer data) { delete static_cast<std::vector<std::byte>*>(data); }, held);
            GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
            g_bytes_unref(bytes);
            Respond(request, stream, size, answer.contentType);
            g_object_unref(stream);
            return;
        }
        case ContentAnswer::Kind::Missing:
            break;
    }
    Refuse(request);
}

void WebKitGtkHost::ServeMovie(WebKitURISchemeRequest* request) const {
    TraceStartup("request");
    if (control_.Movie().empty()) {
        Refuse(request);
        return;
    }
    GFile* file = g_file_new_for_path(control_.Movie().c_str());
    GError* error = nullptr;
    GFileInputStream* stream = g_file_read(file, nullptr, &error);
    GFileInfo* info = stream != nullptr
                          ? g_file_input_stream_query_info(stream, G_FILE_ATTRIBUTE_STANDARD_SIZE,
                                                           nullptr, &error)
                          : nullptr;
    if (info == nullptr) {
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
    } else {
        Respond(request, G_INPUT_STREAM(stream), g_file_info_get_size(info), MovieContentType);
        g_object_unref(info);
    }
    if (stream != nullptr) {
        g_object_unref(stream);
    }
    g_object_unref(file);
}

void WebKitGtkHost::OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                    gpointer self) {
    auto* control = static_cast<WebKitGtkHost*>(self);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) {
        return;
    }
    gchar* message = jsc_value_to_string(value);
    control->control_.Receive(message);
    g_free(message);
}

gboolean WebKitGtkHost::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type, gpointer) {
    // The page stays where it is: the movie may neither navigate it away nor open windows.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const gchar* target =
            webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (g_strcmp0(target, PageUri) == 0) {
            webkit_policy_decision_use(decision);
        } else {
            webkit_policy_decision_ignore(decision);
        }
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

gboolean WebKitGtkHost::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                     gpointer self) {
    auto* control = static_cast<WebKitGtkHost*>(self);
    if (g_strcmp0(uri, PageUri) == 0 && !control->control_.IsReady()) {
        control->ReportEngineFailure(std::string("The web engine could not open the player: ") +
                                     error->message);
    }
    return TRUE;
}

void WebKitGtkHost::OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                           gpointer self) {
    // Ended by the host itself, for a stalled start.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
        return;
    }
    static_cast<WebKitGtkHost*>(self)->ReportEngineFailure(
        reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
            ? "The web engine that plays the movie ran out of memory and stopped."
            : "The web engine that plays the movie stopped unexpectedly.");
}

}  // namespace vorlenta

extern "C" __attribute__((visibility("default"))) vorlenta::RuffleEngine*
vorlenta_start_ruffle_engine(vorlenta::RuffleControl& control,
                             vorlenta::RuffleEngine::EngineFailure onEngineFailure) {
    return new vorlenta::WebKitGtkHost(control, std::move(onEngineFailure));
}
