// The baseline of the start-up benchmark: one bare GTK window holding one web view, nothing of
// the shell. Usage:
//   bare_window splash <url>           an undecorated 640 x 400 window, centred and on top
//   bare_window page <url> [cert.pem]  a maximized window; the certificate is trusted on 127.0.0.1
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  gtk_init(&argc, &argv);
  const bool splash = std::strcmp(argv[1], "splash") == 0;

  WebKitWebContext* context = webkit_web_context_get_default();
  if (argc > 3) {
    GError* error = nullptr;
    if (GTlsCertificate* certificate = g_tls_certificate_new_from_file(argv[3], &error)) {
      webkit_web_context_allow_tls_certificate_for_host(context, certificate, "127.0.0.1");
      g_object_unref(certificate);
    } else {
      g_clear_error(&error);
      return 2;
    }
  }

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare");
  if (splash) {
    gtk_window_set_default_size(GTK_WINDOW(window), 640, 400);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  } else {
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    gtk_window_maximize(GTK_WINDOW(window));
  }
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[2]);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
