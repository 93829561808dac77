/*
 * Plays a movie by running Ruffle inside a WebKitGTK web view whose page, scripts and movie all
 * come through a private URI scheme. The constructor builds the context, the message channel and
 * the view, and loads the page last, once the handlers it needs are in place. Calls such as
 * SetMovie and Stop become scripts for the page; RunOnPage queues them until the page posts
 * "ready", then they run in the order they were made. The movie itself is not pushed: the page is
 * given an address, and its request comes back through Serve, which reads whatever movie_ holds at
 * that moment. Load failures before "ready" and web process crashes are reported to the owner, at
 * most once per control.
 */
#include "flash/ruffle_control.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "flash/web_language.hpp"

namespace vorlenta {

namespace {

constexpr const char* Scheme = "vorlenta";
constexpr const char* PageHost = "player";
// Must agree with Scheme and PageHost: Serve refuses other hosts, and OnDecidePolicy and
// OnLoadFailed compare whole addresses with this one.
constexpr const char* PageUri = "vorlenta://player/index.html";
// Serve tests for this path before it looks in the bundled resources, so a resource of the same
// name would never be reached.
constexpr const char* MoviePathOnPage = "/movie.swf";
constexpr const char* ResourceFolder = "/vorlenta/web";
// The detail in the "script-message-received::vorlenta" signal name has to match this, or "ready"
// is not heard and the queued scripts never run.
constexpr const char* MessageChannel = "vorlenta";

struct MimeType {
    std::string_view extension;
    const char* type;
};

constexpr std::array MimeTypes{
    MimeType{".html", "text/html"},
    MimeType{".js", "text/javascript"},
    MimeType{".css", "text/css"},
    MimeType{".wasm", "application/wasm"},
};

// The first matching suffix wins and case counts: "/a.wasm" gives application/wasm, "/a.WASM" the
// fallback. The types matter to the engine, which refuses module scripts without a JavaScript type
// and streams WebAssembly only as application/wasm.
const char* MimeTypeOf(std::string_view path) {
    for (const MimeType& mime : MimeTypes) {
        if (path.ends_with(mime.extension)) {
            return mime.type;
        }
    }
    return "application/octet-stream";
}

// Page paths are plain names below the page's folder; anything that could climb out of it or
// name something odd is refused before it is looked up.
bool IsPlainPagePath(std::string_view path) {
    // The shortest path accepted is a slash and one character, so "/" alone is refused. Two dots
    // in a row are refused anywhere, even inside a name such as "/a..b".
    if (path.size() < 2 || path.front() != '/' || path.find("..") != std::string_view::npos ||
        path.find("//") != std::string_view::npos) {
        return false;
    }
    // A percent sign, a backslash, a space or a non-ASCII byte ends the check here.
    for (char c : path) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_' || c == '/';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

// Finishes the request with a "not found" error. Every request must be finished one way or
// another, or the page would wait for it indefinitely.
void Refuse(WebKitURISchemeRequest* request) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not served");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

// The response takes its own reference to the stream, so callers still release theirs afterwards.
// The body is read after this returns.
void Respond(WebKitURISchemeRequest* request, GInputStream* stream, gint64 length,
             const char* mimeType) {
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
    webkit_uri_scheme_response_set_content_type(response, mimeType);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

// Escapes only quotes and backslashes, so the text must hold no line breaks or other control
// characters. The one caller passes an address built from a constant and a number.
std::string JavaScriptString(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// Ruffle fails with an invalid language tag when the locale is "C", so the engine always gets
// one: the user's own language, else English.
std::vector<std::string> PreferredLanguages() {
    std::vector<std::string> languages;
    // The list is null-terminated and in order of preference, which the result keeps. Names
    // without a language tag are skipped.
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

RuffleControl::RuffleControl(EngineFailure onEngineFailure)
    : onEngineFailure_(std::move(onEngineFailure)) {
    // Ephemeral: the engine keeps no cache, cookies or storage on disk.
    context_ = webkit_web_context_new_ephemeral();
    webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

    const std::vector<std::string> languages = PreferredLanguages();
    // Borrows the character data of the strings in languages, which must stay unchanged until the
    // context has been given the list. The null pushed last marks its end.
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
    webkit_web_context_register_uri_scheme(context_, Scheme, &RuffleControl::OnSchemeRequest, this,
                                           nullptr);

    contentManager_ = webkit_user_content_manager_new();
    // Connected before the handler is registered, so that no message can arrive with nobody
    // listening.
    g_signal_connect(contentManager_, "script-message-received::vorlenta",
                     G_CALLBACK(&RuffleControl::OnScriptMessage), this);
    webkit_user_content_manager_register_script_message_handler(contentManager_, MessageChannel);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // Lets a movie start with sound without waiting for a click.
    webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
    webkit_settings_set_enable_webgl(settings, TRUE);
    webkit_settings_set_enable_webaudio(settings, TRUE);
    webkit_settings_set_enable_page_cache(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);

    // The context and the content manager can be set only at construction, so both must be ready
    // by now.
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_,
                                         "user-content-manager", contentManager_, "settings",
                                         settings, nullptr));
    g_object_unref(settings);
    // A new widget's reference is floating; sinking it makes this object an owner, so the view
    // outlives its removal from a container until the destructor lets go.
    g_object_ref_sink(view_);

    // Transparent: with no movie, or before a movie's first frame, the backdrop behind shows.
    const GdkRGBA transparent{0, 0, 0, 0};
    webkit_web_view_set_background_color(view_, &transparent);

    g_signal_connect(view_, "decide-policy", G_CALLBACK(&RuffleControl::OnDecidePolicy), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(&RuffleControl::OnLoadFailed), this);
    g_signal_connect(view_, "web-process-terminated",
                     G_CALLBACK(&RuffleControl::OnWebProcessTerminated), this);
    // The engine's own menu (Back, Reload...) has no place in a player; the movie's menu is
    // drawn by Ruffle inside the page.
    g_signal_connect(view_, "context-menu", G_CALLBACK(+[](WebKitWebView*) { return TRUE; }),
                     nullptr);

    webkit_web_view_load_uri(view_, PageUri);
}

RuffleControl::~RuffleControl() {
    // Done before the references are dropped, because others may still hold the view and would
    // otherwise have its signals call into a destroyed object.
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(contentManager_, this);
    // The context, and with it the scheme handler that points here, goes with the last
    // reference; no request can be dispatched before that, since the loop does not run here.
    g_object_unref(view_);
    g_object_unref(contentManager_);
    g_object_unref(context_);
}

void RuffleControl::SetMovie(const std::filesystem::path& movie) {
    // With movie_ empty, ServeMovie refuses requests, so a late one from the page cannot bring the
    // old movie back.
    if (movie == EmptyMovie) {
        movie_.clear();
        RunOnPage("vorlenta.clear()");
        return;
    }
    movie_ = movie;
    // A new address each time, so that the engine never takes an earlier load from its cache.
    ++loadCount_;
    const std::string url =
        std::string(MoviePathOnPage).substr(1) + "?load=" + std::to_string(loadCount_);
    RunOnPage("vorlenta.load(" + JavaScriptString(url) + ")");
}

void RuffleControl::Stop() {
    RunOnPage("vorlenta.stop()");
}

// Hidden on the page rather than in GTK: a hidden web view keeps its last picture and would show
// it for a moment when shown again, while a hidden page shows the backdrop through at once.
void RuffleControl::SetVisible(bool visible) {
    visible_ = visible;
    RunOnPage(visible ? "vorlenta.show(true)" : "vorlenta.show(false)");
}

// Tells what was last asked for, which the page may not have carried out yet if the script is
// still queued.
bool RuffleControl::IsVisible() const {
    return visible_;
}

void RuffleControl::Focus() {
    // Two steps: GTK directs the keyboard to the view, then the page is told to take the focus
    // inside it.
    gtk_widget_grab_focus(Widget());
    RunOnPage("vorlenta.focus()");
}

void RuffleControl::RunOnPage(std::string script) {
    if (!pageReady_) {
        scriptsForPage_.push_back(std::move(script));
        return;
    }
    // The length -1 means the script is null-terminated. No callback is given, so results and
    // script errors are not reported back.
    webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

void RuffleControl::ReportEngineFailure(const std::string& utf8Message) {
    if (engineFailed_) {
        return;
    }
    // Set before the callback, so that a failure raised while it runs is not reported a second
    // time.
    engineFailed_ = true;
    onEngineFailure_(utf8Message);
}

void RuffleControl::OnSchemeRequest(WebKitURISchemeRequest* request, gpointer self) {
    static_cast<const RuffleControl*>(self)->Serve(request);
}

void RuffleControl::Serve(WebKitURISchemeRequest* request) const {
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
    const bool ourHost = uri != nullptr && g_strcmp0(g_uri_get_host(uri), PageHost) == 0;
    // Copied, because the parsed address is freed just below. The path arrives percent-decoded and
    // without its query, so the checks that follow see the real characters.
    const std::string path = uri != nullptr ? g_uri_get_path(uri) : "";
    if (uri != nullptr) {
        g_uri_unref(uri);
    }
    if (!ourHost) {
        Refuse(request);
        return;
    }
    if (path == MoviePathOnPage) {
        ServeMovie(request);
        return;
    }
    if (!IsPlainPagePath(path)) {
        Refuse(request);
        return;
    }
    // The path keeps its leading slash, so "/index.html" looks up "/vorlenta/web/index.html".
    GBytes* bytes = g_resources_lookup_data((ResourceFolder + path).c_str(),
                                            G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (bytes == nullptr) {
        Refuse(request);
        return;
    }
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    Respond(request, stream, static_cast<gint64>(g_bytes_get_size(bytes)), MimeTypeOf(path));
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

void RuffleControl::ServeMovie(WebKitURISchemeRequest* request) const {
    if (movie_.empty()) {
        Refuse(request);
        return;
    }
    GFile* file = g_file_new_for_path(movie_.c_str());
    GError* error = nullptr;
    GFileInputStream* stream = g_file_read(file, nullptr, &error);
    // The size is asked of the opened stream rather than of the path, so it belongs to the very
    // file being sent.
    GFileInfo* info = stream != nullptr
                          ? g_file_input_stream_query_info(stream, G_FILE_ATTRIBUTE_STANDARD_SIZE,
                                                           nullptr, &error)
                          : nullptr;
    // Either the open or the size query failed; whichever did has filled in error, which goes to
    // the page as the reason.
    if (info == nullptr) {
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
    } else {
        Respond(request, G_INPUT_STREAM(stream), g_file_info_get_size(info),
                "application/x-shockwave-flash");
        g_object_unref(info);
    }
    if (stream != nullptr) {
        g_object_unref(stream);
    }
    g_object_unref(file);
}

void RuffleControl::OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                    gpointer self) {
    auto* control = static_cast<RuffleControl*>(self);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) {
        return;
    }
    gchar* message = jsc_value_to_string(value);
    if (g_strcmp0(message, "ready") == 0 && !control->pageReady_) {
        // Set before the queue is run, or RunOnPage would queue each script again. The exchange
        // empties the member first, so the loop walks a list that nothing else can change. A
        // repeated "ready" does nothing.
        control->pageReady_ = true;
        for (const std::string& script : std::exchange(control->scriptsForPage_, {})) {
            control->RunOnPage(script);
        }
    }
    g_free(message);
}

gboolean RuffleControl::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                       WebKitPolicyDecisionType type, gpointer) {
    // The page stays where it is: the movie may neither navigate it away nor open windows.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const gchar* target =
            webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        // Only the exact page address passes, which covers the first load and a reload.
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
    // Other decisions, such as those on responses, are left to WebKit's default.
    return FALSE;
}

gboolean RuffleControl::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                     gpointer self) {
    auto* control = static_cast<RuffleControl*>(self);
    // Once the page has said "ready", a failed load no longer means that the engine is unusable.
    if (g_strcmp0(uri, PageUri) == 0 && !control->pageReady_) {
        control->ReportEngineFailure(std::string("The web engine could not open the player: ") +
                                     error->message);
    }
    // Marks the failure as handled, which keeps WebKit from showing its own error page.
    return TRUE;
}

void RuffleControl::OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                           gpointer self) {
    // The application itself ended the process, so there is no failure to report.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
        return;
    }
    static_cast<RuffleControl*>(self)->ReportEngineFailure(
        reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
            ? "The web engine that plays the movie ran out of memory and stopped."
            : "The web engine that plays the movie stopped unexpectedly.");
}

}  // namespace vorlenta

// C linkage and default visibility keep the symbol's name plain and exported, so it can be looked
// up by name at run time. The caller owns the returned engine.
extern "C" __attribute__((visibility("default"))) vorlenta::RuffleEngine*
vorlenta_start_ruffle_engine(vorlenta::RuffleEngine::EngineFailure onEngineFailure) {
    return new vorlenta::RuffleControl(std::move(onEngineFailure));
}
