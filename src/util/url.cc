// The parsing itself is GLib's GUri. It, and not libcurl's URL API, because the web view hands
// the shell addresses of every scheme (data:, about:, mailto:), which GUri reads as the web view
// does and libcurl's API refuses outright; GUri also already turns international host names into
// their ASCII form and resolves dot segments. What the web view does beyond that (lower-cased and
// numeric hosts, default ports, the characters it escapes) is added here.
#include "util/url.h"

#include <fmt/format.h>
#include <glib.h>

#include <algorithm>
#include <array>
#include <memory>

#include "util/text.h"
#include "util/url_host.h"

namespace orvik {

namespace {

struct SpecialScheme {
  std::string_view name;
  std::optional<std::uint16_t> default_port;
};
constexpr std::array<SpecialScheme, 6> special_schemes{{
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
    {"ftp", 21},
    {"file", std::nullopt},
}};

const SpecialScheme* find_special(std::string_view scheme) {
  auto found = std::ranges::find(special_schemes, scheme, &SpecialScheme::name);
  return found == special_schemes.end() ? nullptr : &*found;
}

// The characters browsers percent-encode in each part, beyond controls and non-ASCII.
constexpr std::string_view fragment_escapes = " \"<>`";
constexpr std::string_view query_escapes = " \"#<>";
constexpr std::string_view special_query_escapes = " \"#<>'";
constexpr std::string_view path_escapes = " \"#<>?`{}";
constexpr std::string_view userinfo_escapes = " \"#<>?`{}/:;=@[\\]^|";
constexpr std::string_view opaque_path_escapes = "";

std::string percent_encode(std::string_view part, std::string_view escapes) {
  std::string encoded;
  encoded.reserve(part.size());
  for (char c : part) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || escapes.find(c) != std::string_view::npos)
      encoded += fmt::format("%{:02X}", byte);
    else
      encoded += c;
  }
  return encoded;
}

Status refuse_ambiguous(std::string_view text) {
  if (text.starts_with(' ') || text.ends_with(' ')) return fail("address begins or ends with a space");
  for (std::string_view rest = text; !rest.empty();) {
    Utf8Char next = read_utf8_char(rest);
    if (!next.valid) return fail("address is not valid UTF-8");
    if (next.code_point == U'\\') return fail("address holds a backslash");
    if (next.code_point < 0x20 || (next.code_point >= 0x7F && next.code_point <= 0x9F))
      return fail("address holds a control character");
    rest.remove_prefix(next.size);
  }
  return ok();
}

std::string optional_text(const char* text) { return text ? text : ""; }

// The scheme an address begins with, lower-cased, or "" when it has none. (GLib's
// g_uri_peek_scheme would intern every scheme a page shows us, for good.)
std::string scheme_of(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !g_ascii_isalpha(text[0])) return "";
  std::string scheme;
  for (char c : text.substr(0, colon)) {
    if (!g_ascii_isalnum(c) && c != '+' && c != '-' && c != '.') return "";
    scheme.push_back(g_ascii_tolower(c));
  }
  return scheme;
}

struct UriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};

std::string serialize(const Url& url) {
  std::string text = url.scheme + ":";
  if (url.host) {
    text += "//";
    if (!url.username.empty() || !url.password.empty()) {
      text += url.username;
      if (!url.password.empty()) text += ":" + url.password;
      text += "@";
    }
    text += *url.host;
    if (url.port) text += fmt::format(":{}", *url.port);
  } else if (url.path.starts_with("//")) {
    // Without "/." a path that begins with "//" would read back as a host ("x:/.//h" is not "x://h").
    text += "/.";
  }
  text += url.path;
  if (url.query) text += "?" + *url.query;
  if (url.fragment) text += "#" + *url.fragment;
  return text;
}

}  // namespace

std::optional<std::uint16_t> Url::effective_port() const {
  if (port) return port;
  const SpecialScheme* special = find_special(scheme);
  return special ? special->default_port : std::nullopt;
}

std::string Url::origin() const {
  const SpecialScheme* special = find_special(scheme);
  if (!special || !special->default_port || !host) return "null";
  return scheme + "://" + *host + (port ? fmt::format(":{}", *port) : "");
}

Result<Url> parse_url(std::string_view text) {
  if (auto refused = refuse_ambiguous(text); !refused) return std::unexpected(refused.error());
  // The host of a scheme the web view does not know stays as written, escapes included ("t://%41"
  // names the host "%41"); GUri keeps it so only when told the host is no DNS name.
  const std::string owned(text);
  const bool opaque_host = !find_special(scheme_of(text));
  GError* error = nullptr;
  std::unique_ptr<GUri, UriDeleter> uri(g_uri_parse(
      owned.c_str(),
      GUriFlags(G_URI_FLAGS_ENCODED | G_URI_FLAGS_HAS_PASSWORD | (opaque_host ? G_URI_FLAGS_NON_DNS : 0)),
      &error));
  if (!uri) {
    std::string reason = error->message;
    g_error_free(error);
    return fail(reason);
  }

  Url url;
  url.scheme = g_uri_get_scheme(uri.get());
  const SpecialScheme* special = find_special(url.scheme);
  const char* host = g_uri_get_host(uri.get());
  if (special && special->default_port && (!host || !*host)) return fail("address has no host");
  if (host || (special && !special->default_port)) {
    auto normalized_host = special ? url_detail::normalize_special_host(optional_text(host))
                                   : url_detail::normalize_opaque_host(optional_text(host));
    if (!normalized_host) return std::unexpected(normalized_host.error());
    url.host = std::move(*normalized_host);
  }
  if (int port = g_uri_get_port(uri.get()); port >= 0 && (!special || port != special->default_port))
    url.port = static_cast<std::uint16_t>(port);

  url.username = percent_encode(optional_text(g_uri_get_user(uri.get())), userinfo_escapes);
  url.password = percent_encode(optional_text(g_uri_get_password(uri.get())), userinfo_escapes);
  std::string_view path = g_uri_get_path(uri.get());
  bool opaque_path = !url.host && !path.starts_with('/');
  url.path = percent_encode(path, opaque_path ? opaque_path_escapes : path_escapes);
  // Addresses of the special schemes always have a path from the root, as "file:x" is "file:///x".
  if (special && !url.path.starts_with('/')) url.path.insert(0, "/");
  if (const char* query = g_uri_get_query(uri.get()))
    url.query = percent_encode(query, special ? special_query_escapes : query_escapes);
  if (const char* fragment = g_uri_get_fragment(uri.get()))
    url.fragment = percent_encode(fragment, fragment_escapes);
  url.normalized = serialize(url);
  return url;
}

}  // namespace orvik
