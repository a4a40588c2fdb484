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
  std::unique_ptr<char, decltype(&g_free)> decoded(g_uri_unescape_string(path.c_str(), nullptr), g_free);
  std::string key = decoded ? decoded.get() : "";
  if (!key.empty() && key.front() == '/') key.erase(0, 1);
  if (const EmbeddedAsset* asset = find_asset(assets, key)) {
    if (auto bytes = decompress_asset(*asset))
      return {200, "OK", std::string(asset->mime), std::move(*bytes)};
    return {500, "Internal Server Error", "text/plain", "asset " + key + " is corrupt"};
  }
  return {404, "Not Found", "text/plain", "not found: " + key};
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  auto* assets = static_cast<AssetTable*>(data);
  Answer answer = look_up(*assets, request);
  auto* body = new std::string(std::move(answer.body));
  const auto size = static_cast<gint64>(body->size());
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  webkit_uri_scheme_response_set_status(response, answer.status, answer.reason);
  webkit_uri_scheme_response_set_content_type(response, answer.mime.c_str());
  // set_content_type alone does not show in response.headers; page code may read it there.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", answer.mime.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace

std::string asset_url(const std::string& key) { return std::string(asset_origin) + "/" + key; }

void register_asset_scheme(WebKitWebContext* context, AssetTable assets) {
  webkit_web_context_register_uri_scheme(context, asset_scheme, serve, new AssetTable(assets),
                                         [](gpointer p) { delete static_cast<AssetTable*>(p); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, asset_scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, asset_scheme);
  webkit_security_manager_register_uri_scheme_as_display_isolated(security, asset_scheme);
}

}  // namespace orvik::framework::gtk
