#include "framework/gtk/web_context.h"

#include <cstdio>
#include <string>

#include "framework/gtk/asset_scheme.h"
#include "util/fatal.h"

namespace orvik::framework::gtk {
namespace {

std::string user_folder(const char* base, const std::string& identifier) {
  std::unique_ptr<char, decltype(&g_free)> path(
      g_build_filename(base, identifier.empty() ? "orvik" : identifier.c_str(), nullptr), g_free);
  return path.get();
}

void trust_test_certificate(WebKitWebContext* context, const std::string& file) {
  GError* error = nullptr;
  GTlsCertificate* certificate = g_tls_certificate_new_from_file(file.c_str(), &error);
  if (certificate == nullptr) {
    std::string reason = error ? error->message : "unknown error";
    g_clear_error(&error);
    fatal("cannot read the test certificate " + file + ": " + reason);
  }
  webkit_web_context_allow_tls_certificate_for_host(context, certificate, "127.0.0.1");
  g_object_unref(certificate);
}

void diagnostic(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

// The shell's downloads go through its own commands; a file a page (a foreign one included)
// makes the engine save would land in the user's folders without a question.
void refuse_download(WebKitWebContext*, WebKitDownload* download, gpointer) {
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  diagnostic(std::string("web view download cancelled: ") + (uri ? uri : ""));
  webkit_download_cancel(download);
}

}  // namespace

SandboxProbe probe_sandbox(const char* bubblewrap) {
  // The namespaces WebKit asks bubblewrap for, around a program that does nothing, named by its
  // path: bubblewrap would look a bare name up on our PATH, current folder included.
  const char* argv[] = {bubblewrap,
                        "--unshare-user-try",
                        "--unshare-pid",
                        "--unshare-ipc",
                        "--unshare-uts",
                        "--unshare-net",
                        "--die-with-parent",
                        "--ro-bind",
                        "/",
                        "/",
                        "--proc",
                        "/proc",
                        "--dev",
                        "/dev",
                        "/bin/true",
                        nullptr};
  gchar* err = nullptr;
  gint status = 0;
  GError* error = nullptr;
  const gboolean ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL,
                                    nullptr, nullptr, nullptr, &err, &status, &error);
  SandboxProbe probe;
  if (!ran) {
    probe.reason = error ? error->message : "cannot be started";
    g_clear_error(&error);
  } else if (g_spawn_check_wait_status(status, &error)) {
    probe.can_start = true;
  } else {
    std::string text = err ? err : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    probe.reason = text.empty() ? (error ? error->message : "failed") : text;
    g_clear_error(&error);
  }
  g_free(err);
  return probe;
}

WebKitWebContext* make_web_context(const AppConfig& config, CallsRoute calls) {
  const std::string data = user_folder(g_get_user_data_dir(), config.info.identifier);
  const std::string cache = user_folder(g_get_user_cache_dir(), config.info.identifier);
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  // WebKit keeps cookies in memory unless told where to store them; a signed-in page expects
  // them to last like the rest of its website data.
  const std::string cookies = data + "/cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context),
                                               cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  register_asset_scheme(context, config.assets, std::move(calls));
  g_signal_connect(context, "download-started", G_CALLBACK(refuse_download), nullptr);
  // Pages render in a web process that sees only what it needs of the machine, where the
  // machine lets bubblewrap make its namespaces (a container may not).
  if (const SandboxProbe probe = probe_sandbox(webkit_bubblewrap); probe.can_start)
    webkit_web_context_set_sandbox_enabled(context, TRUE);
  else
    diagnostic("web process sandbox off: bubblewrap cannot start (" + probe.reason + ")");
  if (!config.test_certificate_file.empty()) trust_test_certificate(context, config.test_certificate_file);
  return context;
}

}  // namespace orvik::framework::gtk
