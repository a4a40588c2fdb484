/*
 * Answers page requests on two custom URI schemes of a WebKit context. A request for an asset is
 * turned into a key, looked up, decompressed and sent back through respond; a request on the calls
 * scheme has its token cut out of the path and goes to the route given at registration. The
 * context holds heap copies of the table and the route, which the handlers get back as their data
 * pointer.
 */
#include "framework/gtk/asset_scheme.h"

#include <libsoup/soup.h>

#include <memory>

namespace orvik::framework::gtk {
namespace {

struct Answer {
  int status;
  const char* reason;
  std::string mime;
  std::string body;
};

Answer look_up(AssetTable assets, WebKitURISchemeRequest* request) {
  std::string path =
      webkit_uri_scheme_request_get_path(request) ? webkit_uri_scheme_request_get_path(request) : "";
  // Unescaping yields null for a malformed escape, and the key is then empty.
  std::unique_ptr<char, decltype(&g_free)> decoded(g_uri_unescape_string(path.c_str(), nullptr), g_free);
  std::string key = decoded ? decoded.get() : "";
  // Keys have no leading slash: the path "/js/my%20app.js" becomes the key "js/my app.js".
  if (!key.empty() && key.front() == '/') key.erase(0, 1);
  if (const EmbeddedAsset* asset = find_asset(assets, key)) {
    // An asset that is found but does not unpack gives 500, which tells it apart from an unknown
    // key's 404.
    if (auto bytes = decompress_asset(*asset))
      return {200, "OK", std::string(asset->mime), std::move(*bytes)};
    return {500, "Internal Server Error", "text/plain", "asset " + key + " is corrupt"};
  }
  return {404, "Not Found", "text/plain", "not found: " + key};
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  Answer answer = look_up(*static_cast<AssetTable*>(data), request);
  respond(request, answer.status, answer.reason, answer.mime, std::move(answer.body));
}

void take_call(WebKitURISchemeRequest* request, gpointer data) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::string token = path ? path : "";
  // The path "/ab12" gives the token "ab12". Unlike an asset path, it is not unescaped.
  if (!token.empty() && token.front() == '/') token.erase(0, 1);
  (*static_cast<CallsRoute*>(data))(request, token);
}

}  // namespace

void respond(WebKitURISchemeRequest* request, int status, const char* reason, const std::string& mime,
             std::string body, bool any_origin) {
  // The string moves to the heap so that the GBytes can point at its characters without copying
  // them. It is deleted when the last reference to the bytes goes, which may be long after this
  // function returns.
  auto* kept = new std::string(std::move(body));
  const auto size = static_cast<gint64>(kept->size());
  GBytes* bytes = g_bytes_new_with_free_func(
      kept->data(), kept->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, kept);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  // The stream keeps its own reference to the bytes.
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_status(response, status, reason);
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  // set_content_type alone does not show in response.headers; page code may read it there.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", mime.c_str());
  if (any_origin) soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  // The response takes ownership of the headers, so they are not released here.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

std::string asset_url(const std::string& key) { return std::string(asset_origin) + "/" + key; }

void register_asset_scheme(WebKitWebContext* context, AssetTable assets, CallsRoute calls) {
  // The destroy callbacks free the two copies when the context lets go of its handlers.
  webkit_web_context_register_uri_scheme(context, asset_scheme, serve, new AssetTable(assets),
                                         [](gpointer p) { delete static_cast<AssetTable*>(p); });
  webkit_web_context_register_uri_scheme(context, calls_scheme, take_call, new CallsRoute(std::move(calls)),
                                         [](gpointer p) { delete static_cast<CallsRoute*>(p); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, asset_scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, asset_scheme);
  webkit_security_manager_register_uri_scheme_as_display_isolated(security, asset_scheme);
  webkit_security_manager_register_uri_scheme_as_secure(security, calls_scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, calls_scheme);
}

}  // namespace orvik::framework::gtk
