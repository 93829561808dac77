/* Baseline of the soak benchmark: a bare WebKitGTK view with Ruffle and one movie, under a bar
 * with Play and Stop where the player has its own. Stop removes the Ruffle player from the page;
 * Play creates a new one and loads the movie into it. Nothing else: Ruffle's own defaults but
 * for autoplay, splash screen and unmute overlay. Ruffle refuses file URLs, so a minimal scheme
 * serves its folder and the movie.
 * usage: bare_ruffle_cycler RUFFLE_DIR MOVIE.swf */
#include <gtk/gtk.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char* RuffleDir;
static const char* MoviePath;

/* Where the player shows the sample (src/app/control_bar_layout.hpp): a 640 x 480 stage above a
 * 35-pixel bar whose Play and Stop faces are centred 255 and 383 pixels from the left and 19 from
 * the bar's top. The buttons here are centred on the same points, so one click hits either. */
enum { StageWidth = 640, StageHeight = 480, BarHeight = 35 };
enum { PlayCentre = 255, StopCentre = 383, ButtonCentre = 19, ButtonWidth = 56, ButtonHeight = 29 };

static const char Page[] =
    "<!DOCTYPE html><html><body style='margin:0;overflow:hidden'>"
    "<script src='ruffle.js'></script><script>"
    "let player = null;"
    "let loads = 0;"
    "function play() {"
    "  player = window.RufflePlayer.newest().createPlayer();"
    "  player.style.width = '100vw'; player.style.height = '100vh';"
    "  document.body.appendChild(player);"
    "  player.ruffle().load({url: 'movie.swf?load=' + ++loads, autoplay: 'on',"
    "    splashScreen: false, unmuteOverlay: 'hidden'});"
    "}"
    "function stop() {"
    "  if (player !== null) { player.remove(); player = null; }"
    "}"
    "play();"
    "</script></body></html>";

static void Serve(WebKitURISchemeRequest* request, gpointer unused) {
    (void)unused;
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (strcmp(path, "/index.html") == 0) {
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

static void RunOnPage(GtkButton* button, gpointer script) {
    WebKitWebView* view = WEBKIT_WEB_VIEW(g_object_get_data(G_OBJECT(button), "view"));
    webkit_web_view_evaluate_javascript(view, script, -1, NULL, NULL, NULL, NULL, NULL);
}

static void AddButton(GtkFixed* bar, WebKitWebView* view, const char* label, int centre,
                      const char* script) {
    GtkWidget* button = gtk_button_new_with_label(label);
    gtk_widget_set_size_request(button, ButtonWidth, ButtonHeight);
    g_object_set_data(G_OBJECT(button), "view", view);
    g_signal_connect(button, "clicked", G_CALLBACK(RunOnPage), (gpointer)script);
    gtk_fixed_put(bar, button, centre - ButtonWidth / 2, ButtonCentre - ButtonHeight / 2);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        g_printerr("usage: %s RUFFLE_DIR MOVIE.swf\n", argv[0]);
        return 2;
    }
    RuffleDir = argv[1];
    MoviePath = argv[2];
    gtk_init(&argc, &argv);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Bare Ruffle cycler");
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

    WebKitWebContext* context = webkit_web_context_get_default();
    const gchar* const languages[] = {"en-US", NULL};
    webkit_web_context_set_preferred_languages(context, languages);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "bare");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare");
    webkit_web_context_register_uri_scheme(context, "bare", Serve, NULL, NULL);

    WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_widget_set_size_request(GTK_WIDGET(view), StageWidth, StageHeight);
    GtkWidget* bar = gtk_fixed_new();
    gtk_widget_set_size_request(bar, StageWidth, BarHeight);
    AddButton(GTK_FIXED(bar), view, "Play", PlayCentre, "play()");
    AddButton(GTK_FIXED(bar), view, "Stop", StopCentre, "stop()");

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(view), TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(column), bar, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), column);
    webkit_web_view_load_uri(view, "bare://ruffle/index.html");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
