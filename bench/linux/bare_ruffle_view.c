/* Baseline: a bare WebKitGTK view that loads Ruffle from its npm folder with one movie and
 * nothing else. Ruffle refuses file URLs, so a minimal scheme serves the folder and the movie.
 * usage: bare_ruffle_view RUFFLE_DIR MOVIE.swf */
#include <gtk/gtk.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char* RuffleDir;
static const char* MoviePath;

static const char Page[] =
    "<!DOCTYPE html><html><body style='margin:0;overflow:hidden'>"
    "<script src='ruffle.js'></script><script>"
    "const player = window.RufflePlayer.newest().createPlayer();"
    "player.style.width = '100vw'; player.style.height = '100vh';"
    "document.body.appendChild(player);"
    "player.ruffle().load({url: 'movie.swf', autoplay: 'on', splashScreen: false,"
    " unmuteOverlay: 'hidden'});"
    "</script></body></html>";

static void Serve(WebKitURISchemeRequest* request, gpointer unused) {
    (void)unused;
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (strcmp(path, "/index.html") == 0) {
        /* The stream reads Page in place, so Page has to outlive it, which a static array does;
           the minus 1 keeps the string's terminating zero out of the page. */
        GInputStream* stream = g_memory_input_stream_new_from_data(Page, sizeof Page - 1, NULL);
        webkit_uri_scheme_request_finish(request, stream, sizeof Page - 1, "text/html");
        g_object_unref(stream);
        return;
    }
    gchar* file_path = strcmp(path, "/movie.swf") == 0 ? g_strdup(MoviePath)
                                                       : g_build_filename(RuffleDir, path, NULL);
    GFile* file = g_file_new_for_path(file_path);
    GError* error = NULL;
    GFileInputStream* stream = g_file_read(file, NULL, &error);
    if (stream == NULL) {
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
    } else {
        GFileInfo* info =
            g_file_input_stream_query_info(stream, G_FILE_ATTRIBUTE_STANDARD_SIZE, NULL, NULL);
        /* Browsers compile WebAssembly from a streamed response only when its type is
           application/wasm. The suffix is that of the requested path, so the movie goes out as
           application/octet-stream. */
        const char* type = g_str_has_suffix(path, ".wasm") ? "application/wasm"
                           : g_str_has_suffix(path, ".js") ? "text/javascript"
                                                           : "application/octet-stream";
        webkit_uri_scheme_request_finish(request, G_INPUT_STREAM(stream),
                                         g_file_info_get_size(info), type);
        g_object_unref(info);
        g_object_unref(stream);
    }
    g_object_unref(file);
    g_free(file_path);
}

int main(int argc, char** argv) {
    /* Counted before gtk_init takes the options it knows out of argv, so a GTK option added to the
       two arguments ends in the usage message. */
    if (argc != 3) {
        g_printerr("usage: %s RUFFLE_DIR MOVIE.swf\n", argv[0]);
        return 2;
    }
    RuffleDir = argv[1];
    MoviePath = argv[2];
    gtk_init(&argc, &argv);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Bare Ruffle view");
    gtk_window_set_default_size(GTK_WINDOW(window), 640, 480);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

    WebKitWebContext* context = webkit_web_context_get_default();
    const gchar* const languages[] = {"en-US", NULL};
    webkit_web_context_set_preferred_languages(context, languages);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    /* The scheme is set up before the page is loaded from it: secure makes its origin count as a
       secure one, and CORS enabled lets the page's scripts fetch from it. */
    webkit_security_manager_register_uri_scheme_as_secure(security, "bare");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare");
    webkit_web_context_register_uri_scheme(context, "bare", Serve, NULL, NULL);

    /* Autoplay allowed as in the player, so that both play the movie's sound from its start,
     * and neither has Ruffle wait for a user's gesture. */
    WebKitWebsitePolicies* policies =
        webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, NULL);
    /* The website policies can be set only while the view is constructed, hence g_object_new; the
       view keeps its own reference, so the one held here is dropped next. */
    WebKitWebView* view =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "website-policies", policies, NULL));
    g_object_unref(policies);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    webkit_web_view_load_uri(view, "bare://ruffle/index.html");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
