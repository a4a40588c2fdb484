#include "main/own_page.h"

#include "util/url.h"

namespace orvik::shell {

bool is_own_page(framework::Window& window, std::string_view panel_url) {
  auto panel = parse_url(panel_url);
  if (!panel) return false;
  auto current_text = window.current_url();
  if (!current_text) return false;
  auto current = parse_url(*current_text);
  if (!current || current->scheme != "https") return false;
  if (current->host != panel->host) return false;
  return window.label() == "main";
}

bool called_from_own_page(const framework::CommandCall& call, framework::Window& window,
                          std::string_view panel_url) {
  return call.origin().top_frame && is_own_page(window, panel_url);
}

}  // namespace orvik::shell
